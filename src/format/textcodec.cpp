/*
 * Decoding, encoding and measuring run shared scans that differ only in the output object they
 * feed: writers fill room made beforehand, counters just add up lengths. Each class keeps its
 * PieceScan between calls, so pieces must arrive in order. One finish() after the last piece
 * settles what is still carried over.
 */
#include "textcodec.h"

#include "textscan.h"

using namespace textscan;

namespace {

struct TextCounter
{
    TextMeasure &measure;
    qint64 &lineLength;

    const unsigned char *shownRun(const unsigned char *p, const unsigned char *end)
    {
        qint64 length = lineLength;
        // Byte 9 counts 3 for "<9>", byte 200 counts 5 for "<200>".
        p = forEachUntilStop<recordStops>(p, end, [&length](unsigned char byte) { length += shownBytes[byte].length; });
        lineLength = length;
        return p;
    }
    void lessThan(bool startsEscape) { lineLength += startsEscape ? lessThanEscape.length : 1; }
    void text(const char *, qsizetype size) { lineLength += size; }
    void lineBreak()
    {
        // A line of 10 shown bytes counts 10 here but 12 in the length, which includes its CR LF.
        measure.longestLine = std::max(measure.longestLine, lineLength);
        measure.length += lineLength + crlfLength;
        lineLength = 0;
    }
};

struct ByteCounter
{
    qint64 &size;

    const unsigned char *bytesRun(const unsigned char *p, const unsigned char *end)
    {
        const unsigned char *stop = forEachUntilStop<editorTextStops>(p, end, [](unsigned char) {});
        size += stop - p;
        return stop;
    }
    void byte(unsigned char) { ++size; }
};

template <typename Scan>
void writeText(QByteArray &text, qsizetype pieceSize, Scan scan)
{
    const qsizetype start = text.size();
    // TextWriter copies 8 bytes even for a single character, so its last copy can run past the
    // text into the slack. A 10-byte piece gets 5 * 18 + 4 + 8 = 102 bytes.
    text.resize(start + TextDecoder::MaxTextOf(pieceSize) + shownSlack);
    TextWriter writer{text.data() + start};
    scan(writer);
    // Measured from the array's start, so earlier text stays and only unused room goes.
    text.resize(writer.out - text.constData());
}

template <typename Scan>
void writeBytes(QByteArray &bytes, qsizetype pieceSize, Scan scan)
{
    const qsizetype start = bytes.size();
    // No slack is needed, as ByteWriter stores single bytes.
    bytes.resize(start + RecordEncoder::MaxBytesOf(pieceSize));
    ByteWriter writer{bytes.data() + start};
    scan(writer);
    bytes.resize(writer.out - bytes.constData());
}

} // namespace

void TextDecoder::decode(QByteArrayView piece, QByteArray &text)
{
    writeText(text, piece.size(), [&](TextWriter &writer) { scanFileBytes(format, state, piece, false, writer); });
}

void TextDecoder::finish(QByteArray &text)
{
    writeText(text, 0, [&](TextWriter &writer) { scanFileBytes(format, state, {}, true, writer); });
}

void TextMeasurer::add(QByteArrayView piece)
{
    // The counter refers to the members, so a line split between pieces keeps its length.
    TextCounter counter{measure, lineLength};
    scanFileBytes(format, state, piece, false, counter);
}

TextMeasure TextMeasurer::finish()
{
    TextCounter counter{measure, lineLength};
    scanFileBytes(format, state, {}, true, counter);
    // Plain text need not end with a line break.
    measure.longestLine = std::max(measure.longestLine, lineLength);
    measure.length += lineLength;
    // Otherwise lengthSoFar() would count the last line twice.
    lineLength = 0;
    return measure;
}

void RecordEncoder::encode(QByteArrayView piece, QByteArray &bytes)
{
    writeBytes(bytes, piece.size(), [&](ByteWriter &writer) { scanEditorText(state, piece, false, writer); });
}

void RecordEncoder::finish(QByteArray &bytes)
{
    // Size 0 still makes room for 10 bytes: 8 carried over and two 0 bytes.
    writeBytes(bytes, 0, [&](ByteWriter &writer) { scanEditorText(state, {}, true, writer); });
}

void RecordMeasurer::add(QByteArrayView piece)
{
    ByteCounter counter{size};
    scanEditorText(state, piece, false, counter);
}

qint64 RecordMeasurer::finish()
{
    ByteCounter counter{size};
    scanEditorText(state, {}, true, counter);
    return size;
}
