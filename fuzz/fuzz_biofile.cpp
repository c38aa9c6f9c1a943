// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips of the record format on arbitrary input, both ways:
// the input as a file's bytes, and the input as the lines of an editor;
// whole and in pieces. The input as a record file saves with its own ending
// as itself; as a plain file it is its own text, and its kind (UTF-8 or
// not, the line break most lines end with) is the same in pieces as whole.
// The scans that find the bytes needing work, a word and a vector at a time,
// find what a look at each byte finds, from every start of a vector.
#include "biofile.h"
#include "bytescan.h"
#include "rewritten.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isDisplayForm(const QByteArray &line)
{
    for (char c : line)
        if (c < 32 || c > 126)
            return false;
    return true;
}

// The input cut in three at places that the input itself chooses.
QList<QByteArrayView> piecesOf(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    const qsizetype first = size ? static_cast<unsigned char>(bytes[0]) % (size + 1) : 0;
    const qsizetype second = first + (size - first) / 2;
    const QByteArrayView all(bytes);
    return {all.first(first), all.sliced(first, second - first), all.sliced(second)};
}

void checkPieces(const QByteArray &file, const QByteArrayList &lines, const QByteArray &written)
{
    QByteArray text;
    TextDecoder decoder(TextFormat::Records);
    TextMeasurer measurer(TextFormat::Records);
    for (QByteArrayView piece : piecesOf(file)) {
        decoder.decode(piece, text);
        measurer.add(piece);
    }
    decoder.finish(text);
    check(lines.isEmpty() ? text.isEmpty() : text == lines.join("\r\n") + "\r\n");
    check(measurer.finish().length == text.size());

    QByteArray encoded;
    RecordEncoder encoder;
    for (QByteArrayView piece : piecesOf(text))
        encoder.encode(piece, encoded);
    encoder.finish(encoded);
    check(encoded == written);
}

// The record file's text saved with the ending it was read with is the file.
void checkEnding(const QByteArray &file, const QByteArray &text)
{
    TextMeasurer measurer(TextFormat::Records);
    for (QByteArrayView piece : piecesOf(file))
        measurer.add(piece);
    const RecordEnding ending = measurer.finish().kind.ending;
    QByteArray saved;
    RecordEncoder encoder(ending);
    RecordMeasurer counter(ending);
    for (QByteArrayView piece : piecesOf(text)) {
        encoder.encode(piece, saved);
        counter.add(piece);
    }
    encoder.finish(saved);
    check(saved == file);
    check(counter.finish() == saved.size());
}

void checkFile(const QByteArray &file)
{
    const QByteArrayList lines = bioLinesFromBytes(file);
    for (const QByteArray &line : lines)
        check(isDisplayForm(line));
    const QByteArray written = bioBytesFromLines(lines);
    check(written == rewrittenRecordFile(file));
    check(bioLinesFromBytes(written) == lines);
    checkPieces(file, lines, written);
    checkEnding(file, lines.isEmpty() ? QByteArray() : lines.join("\r\n") + "\r\n");
}

// The line break most lines of text end with, counted byte by byte.
LineBreak mostCommonLineBreak(const QByteArray &text)
{
    qint64 lf = 0, crlf = 0, cr = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
        } else if (text[i] == '\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
            ++(pair ? crlf : cr);
            i += pair;
        }
    }
    if (crlf > lf && crlf >= cr)
        return LineBreak::CrLf;
    return cr > lf && cr > crlf ? LineBreak::Cr : LineBreak::Lf;
}

void checkPlainFile(const QByteArray &file)
{
    QByteArray text;
    TextDecoder decoder(TextFormat::PlainText);
    TextMeasurer measurer(TextFormat::PlainText);
    for (QByteArrayView piece : piecesOf(file)) {
        decoder.decode(piece, text);
        measurer.add(piece);
    }
    decoder.finish(text);
    const TextMeasure measure = measurer.finish();
    check(text == file);
    check(measure.length == file.size());
    check(measure.kind.encoding == (file.isValidUtf8() ? TextEncoding::utf8() : TextEncoding::windows1252()));
    check(measure.kind.lineBreak == mostCommonLineBreak(file));
}

// Typed bytes other than "<" and line breaks show as the line that reading
// them as a record shows, and save as themselves.
void checkTyped(const QByteArray &typed)
{
    if (typed.isEmpty() || typed.contains('<') || typed.contains('\0') || typed.contains('\r') || typed.contains('\n'))
        return;
    const QByteArray text = recordTextOfInput(typed).value_or(typed);
    check(bioLinesFromBytes(typed + '\0') == QByteArrayList{text});
    check(bioBytesFromLines({text}) == typed + QByteArray(2, '\0'));
}

QByteArrayList linesOf(const QByteArray &text)
{
    QByteArrayList lines = text.split('\n');
    for (QByteArray &line : lines) {
        line.replace('\0', QByteArray());
        line.replace('\r', QByteArray());
    }
    return lines;
}

void checkLines(const QByteArrayList &typed)
{
    const QByteArray written = bioBytesFromLines(typed);
    const QByteArrayList read = bioLinesFromBytes(written);
    check(read.size() == typed.size());
    check(bioBytesFromLines(read) == written);
    checkFile(written);
}

template <typename Stops>
const unsigned char *firstStopByBytes(const unsigned char *p, const unsigned char *end)
{
    while (p != end && !Stops::byte(*p))
        ++p;
    return p;
}

template <typename Stops>
void checkScansOf(const QByteArray &input)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(input.constData());
    const auto *const end = begin + input.size();
    std::vector<char> copied(size_t(input.size() + bytescan::copySlack));
    for (qsizetype start = 0; start <= std::min<qsizetype>(input.size(), 17); ++start) {
        const unsigned char *const expected = firstStopByBytes<Stops>(begin + start, end);
        check(bytescan::findStopByWords<Stops>(begin + start, end) == expected);
#if BIOEDIT_VECTOR_SCAN
        check(bytescan::findStopByVectors<Stops>(begin + start, end) == expected);
#endif
        char *out = copied.data();
        check(bytescan::copyUntilStop<Stops>(begin + start, end, out) == expected);
        check(out - copied.data() == expected - (begin + start));
        check(std::memcmp(begin + start, copied.data(), size_t(expected - (begin + start))) == 0);
    }
}

void checkScans(const QByteArray &input)
{
    checkScansOf<bytescan::EditorTextStops>(input);
    checkScansOf<bytescan::LineBreakStops>(input);
    checkScansOf<bytescan::RecordByteStops>(input);
    checkScansOf<bytescan::NonAsciiStops>(input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFile(input);
    checkPlainFile(input);
    checkTyped(input);
    checkLines(linesOf(input));
    checkScans(input);
    return 0;
}
