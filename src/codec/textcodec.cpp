// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcodec.h"

#include "textscan.h"
#include "utf8check.h"

using namespace textscan;

namespace {

struct TextCounter
{
    TextMeasure &measure;
    qint64 &lineLength;
    std::array<qint64, 3> &lineBreaks;

    const unsigned char *shownRun(const unsigned char *p, const unsigned char *end)
    {
        qint64 length = lineLength;
        p = addShownLength(p, end, length);
        lineLength = length;
        return p;
    }
    void lessThan(bool startsEscape) { lineLength += startsEscape ? lessThanEscape.length : 1; }
    void text(const char *, qsizetype size) { lineLength += size; }
    void lineBreak(LineBreak lineBreak)
    {
        // The enum value is the index, so LineBreak and the three counters must keep the same
        // order. A line "ab" ended by CR LF adds 4 to the length but offers only 2 as the longest
        // line.
        ++lineBreaks[size_t(lineBreak)];
        measure.longestLine = std::max(measure.longestLine, lineLength);
        measure.length += lineLength + lengthOf(lineBreak);
        lineLength = 0;
    }
};

struct ByteCounter
{
    qint64 &size;

    const unsigned char *bytesRun(const unsigned char *p, const unsigned char *end)
    {
        const unsigned char *const stop = bytescan::findStop<bytescan::EditorTextStops>(p, end);
        size += stop - p;
        return stop;
    }
    void byte(unsigned char) { ++size; }
};

template <typename Scan>
void writeText(QByteArray &text, qsizetype pieceSize, Scan scan)
{
    // Makes room for the worst case, then cuts back to what was written: a piece of 100 bytes gets
    // 5 * (100 + 8) + 4 = 544 bytes and the slack. The writer keeps a raw pointer, so the scan
    // must not resize text itself.
    const qsizetype start = text.size();
    text.resize(start + TextDecoder::maxTextOf(pieceSize) + writerSlack);
    TextWriter writer{text.data() + start};
    scan(writer);
    text.resize(writer.out - text.constData());
}

template <typename Scan>
void writeBytes(QByteArray &bytes, qsizetype pieceSize, Scan scan)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + RecordEncoder::maxBytesOf(pieceSize) + writerSlack);
    ByteWriter writer{bytes.data() + start};
    scan(writer);
    bytes.resize(writer.out - bytes.constData());
}

// The line break that most lines end with, LF first on a tie.
LineBreak mostCommon(const std::array<qint64, 3> &lineBreaks)
{
    LineBreak most = LineBreak::Lf;
    // Only a strictly larger count replaces the choice, so counts of 2, 2, 2 give LF and 1, 2, 2
    // give CR LF.
    for (LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Cr})
        if (lineBreaks[size_t(lineBreak)] > lineBreaks[size_t(most)])
            most = lineBreak;
    return most;
}

// How a record file ends, from its last two bytes: the reader takes a 0 byte
// after a record's 0 byte, or alone, for the closing 0.
RecordEnding endingOf(const std::array<char, 2> &lastBytes, qint64 size)
{
    // Size comes first because lastBytes starts as zeros, which would make an empty file look
    // closed. "A" is Unterminated, "A" and one 0 is NoClosingZero, "A" and two is ClosingZero.
    if (size == 0)
        return RecordEnding::Empty;
    if (lastBytes[1] != '\0')
        return RecordEnding::Unterminated;
    return size == 1 || lastBytes[0] == '\0' ? RecordEnding::ClosingZero : RecordEnding::NoClosingZero;
}

} // namespace

TextKind newTextKind(TextFormat format)
{
    if (format == TextFormat::Records)
        return {format, TextEncoding::ofRecords(), recordLineBreak, RecordEnding::ClosingZero};
    return {format, TextEncoding::utf8(), LineBreak::Lf, RecordEnding::ClosingZero};
}

void TextDecoder::decode(QByteArrayView piece, QByteArray &text)
{
    if (format == TextFormat::PlainText) {
        text.append(piece);
        return;
    }
    writeText(text, piece.size(), [&](TextWriter &writer) { scanRecordFile(state, piece, false, writer); });
}

void TextDecoder::finish(QByteArray &text)
{
    // Plain text carries nothing over. For records, a size of 0 still leaves room for the carried
    // bytes.
    if (format == TextFormat::Records)
        writeText(text, 0, [&](TextWriter &writer) { scanRecordFile(state, {}, true, writer); });
}

void TextMeasurer::add(QByteArrayView piece)
{
    TextCounter counter{measure, lineLength, lineBreaks};
    if (format == TextFormat::Records) {
        scanRecordFile(state, piece, false, counter);
    } else {
        scanPlainFile(state, piece, false, counter);
        checkUtf8(utf8, piece);
    }
    // Shifts in at most two bytes, so a piece of one byte keeps the last byte of the piece before,
    // and an empty piece changes nothing.
    for (char byte : piece.last(std::min<qsizetype>(piece.size(), 2)))
        lastBytes = {lastBytes[1], byte};
    size += piece.size();
}

bool TextMeasurer::mayBeUtf8() const
{
    // A character cut by the end of a piece still passes here, while finish() takes the text as
    // UTF-8 only if it ends on a whole character.
    return utf8.place != utf8::placeOf(utf8::Wrong);
}

TextMeasure TextMeasurer::finish()
{
    TextCounter counter{measure, lineLength, lineBreaks};
    if (format == TextFormat::Records) {
        scanRecordFile(state, {}, true, counter);
        measure.kind = newTextKind(format);
        measure.kind.ending = endingOf(lastBytes, size);
    } else {
        scanPlainFile(state, {}, true, counter);
        measure.kind = {format, TextEncoding::ofPlainText(utf8.valid()), mostCommon(lineBreaks),
                        RecordEnding::ClosingZero};
    }
    // Plain text need not end with a line break.
    measure.longestLine = std::max(measure.longestLine, lineLength);
    // The open last line moves into the total and is then cleared, so that lengthSoFar() does not
    // count it twice.
    measure.length += lineLength;
    lineLength = 0;
    return measure;
}

void RecordEncoder::encode(QByteArrayView piece, QByteArray &bytes)
{
    writeBytes(bytes, piece.size(), [&](ByteWriter &writer) { scanEditorText(state, piece, false, ending, writer); });
}

void RecordEncoder::finish(QByteArray &bytes)
{
    // Writes what encode() held back, such as the 0 byte of the last line, so it belongs after the
    // last piece.
    writeBytes(bytes, 0, [&](ByteWriter &writer) { scanEditorText(state, {}, true, ending, writer); });
}

void RecordMeasurer::add(QByteArrayView piece)
{
    ByteCounter counter{size};
    scanEditorText(state, piece, false, ending, counter);
}

qint64 RecordMeasurer::finish()
{
    ByteCounter counter{size};
    scanEditorText(state, {}, true, ending, counter);
    return size;
}
