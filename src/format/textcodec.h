#pragma once

// The text codec: a file's bytes to the editor's text and back, piece after
// piece, so that neither a file nor its text need be held twice. Text as the
// editor holds it has lines ended by CR LF.

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// How a file's bytes become the editor's text.
// Records: each record's display form followed by CR LF; the closing 0 byte
// gives no line.
// Plain text: the bytes as they are, each line break (CR LF, a lone CR, a
// lone LF) made CR LF.
enum class TextFormat { Records, PlainText };

// Where a scan of text handed over piece after piece stands. Pieces may be
// split anywhere: what the scan needs to see beyond a piece's end (the start
// of what may be an escape, a CR that may be followed by LF) it carries over
// to the next piece.
struct PieceScan
{
    std::array<char, 8> carried{};
    qsizetype carriedSize = 0;
    bool lineOpen = false;
    bool emptyRecordPending = false;
};

// Appends the editor's text of each piece of a file to `text`.
class TextDecoder
{
public:
    explicit TextDecoder(TextFormat format) : format(format) {}

    // The most text that a piece of the given size adds, with what was
    // carried over to it and the line breaks that finishing may add.
    static constexpr qsizetype MaxTextOf(qsizetype bytes)
    {
        return 5 * (bytes + qsizetype(sizeof(PieceScan::carried))) + 4;
    }

    void decode(QByteArrayView piece, QByteArray &text);
    void finish(QByteArray &text);

private:
    TextFormat format;
    PieceScan state;
};

// How long the text of a file will be, and its longest line without its
// line break, in bytes.
struct TextMeasure
{
    qint64 length = 0;
    qint64 longestLine = 0;
};

// Measures what decoding a file's pieces gives, by the same scan.
class TextMeasurer
{
public:
    explicit TextMeasurer(TextFormat format) : format(format) {}

    void add(QByteArrayView piece);
    TextMeasure finish();
    // The text of the pieces so far, what is carried over not counted.
    qint64 lengthSoFar() const { return measure.length + lineLength; }

private:
    TextFormat format;
    PieceScan state;
    TextMeasure measure;
    qint64 lineLength = 0;
};

// Turns the editor's text, handed over piece after piece, back into a record
// file's bytes, appended to `bytes`: each line (a last empty row after a
// final line break not counted) with its escapes turned back into bytes and
// a 0 byte after it, then the closing 0 byte. A piece adds at most
// MaxBytesOf(its size) bytes.
class RecordEncoder
{
public:
    static constexpr qsizetype MaxBytesOf(qsizetype characters)
    {
        // What was carried over, a last line's 0 byte and the closing 0.
        return characters + qsizetype(sizeof(PieceScan::carried)) + 2;
    }

    void encode(QByteArrayView piece, QByteArray &bytes);
    void finish(QByteArray &bytes);

private:
    PieceScan state;
};

// Counts the bytes that encoding the editor's text gives, by the same scan.
class RecordMeasurer
{
public:
    void add(QByteArrayView piece);
    qint64 finish();

private:
    PieceScan state;
    qint64 size = 0;
};
