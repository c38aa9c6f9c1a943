// Round trips of the record format on arbitrary input, both ways:
// the input as a file's bytes, and the input as the lines of an editor;
// whole and in pieces.
#include "biofile.h"
#include "rewritten.h"

#include <cstdint>
#include <cstdlib>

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

void checkFile(const QByteArray &file)
{
    const QByteArrayList lines = BioLinesFromBytes(file);
    for (const QByteArray &line : lines)
        check(isDisplayForm(line));
    const QByteArray written = BioBytesFromLines(lines);
    check(written == rewrittenRecordFile(file));
    check(BioLinesFromBytes(written) == lines);
    checkPieces(file, lines, written);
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
    const QByteArray written = BioBytesFromLines(typed);
    const QByteArrayList read = BioLinesFromBytes(written);
    check(read.size() == typed.size());
    check(BioBytesFromLines(read) == written);
    checkFile(written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFile(input);
    checkLines(linesOf(input));
    return 0;
}
