// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text codec: a file's bytes to the editor's text and back, piece after
// piece, so that neither a file nor its text need be held twice.

#include "textencoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>

// How a file's bytes become the editor's text.
// Records: each record's display form followed by CR LF; the closing 0 byte
// gives no line.
// Plain text: the bytes as they are, line breaks included.
enum class TextFormat { Records, PlainText };

// A line break: LF, CR LF or a lone CR.
enum class LineBreak { Lf, CrLf, Cr };

// How a record file ends: with the closing 0 byte after its last record's
// 0, with no closing 0, with a last record that has no 0 byte, or not at
// all, being empty.
enum class RecordEnding { ClosingZero, NoClosingZero, Unterminated, Empty };

// What kind of text a file holds, as the editor shows it and saving writes
// it back: its format, how its bytes are characters, the line break that
// most of its lines end with (the one that the editor inserts) and, for a
// record file, how it ends.
struct TextKind
{
    TextFormat format = TextFormat::PlainText;
    TextEncoding encoding = TextEncoding::utf8();
    LineBreak lineBreak = LineBreak::Lf;
    RecordEnding ending = RecordEnding::ClosingZero;

    bool operator==(const TextKind &other) const
    {
        return format == other.format && encoding == other.encoding && lineBreak == other.lineBreak &&
               ending == other.ending;
    }
};

// The kind of a file that the program starts: plain text is UTF-8 with LF
// line breaks; record text is Windows-1252 with CR LF, and the file ends with the
// closing 0 byte, as files written from lines do.
TextKind newTextKind(TextFormat format);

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
    // Writing records: the 0 byte that ends the last line is held back
    // until it is known whether the text goes on, and whether that line was
    // empty.
    bool recordEndPending = false;
    bool endedLineEmpty = false;
};

// Where a check that bytes handed over piece after piece are UTF-8 stands:
// how far the character that a piece's end cuts has come, carried over to
// the next piece. The bytes are UTF-8 if it ends at a character's end.
struct Utf8Scan
{
    quint8 place = 0;
    bool valid() const { return place == 0; }
};

// Appends the editor's text of each piece of a file to `text`.
class TextDecoder
{
public:
    explicit TextDecoder(TextFormat format) : format(format) {}

    // The most text that a piece of the given size adds, with what was
    // carried over to it and the line breaks that finishing may add.
    static constexpr qsizetype maxTextOf(qsizetype bytes)
    {
        return 5 * (bytes + qsizetype(sizeof(PieceScan::carried))) + 4;
    }

    void decode(QByteArrayView piece, QByteArray &text);
    void finish(QByteArray &text);

private:
    TextFormat format;
    PieceScan state;
};

// How long the text of a file will be, its longest line without its line
// break, in bytes, and its kind.
struct TextMeasure
{
    qint64 length = 0;
    qint64 longestLine = 0;
    TextKind kind;
};

// Measures what decoding a file's pieces gives, by the same scan, and tells
// the kind of its text: the encoding of plain text, which line break most
// of its lines end with (LF when none has one; on a tie LF before CR LF
// before CR), how a record file ends.
class TextMeasurer
{
public:
    explicit TextMeasurer(TextFormat format) : format(format) {}

    void add(QByteArrayView piece);
    TextMeasure finish();
    // The text of the pieces so far, what is carried over not counted.
    qint64 lengthSoFar() const { return measure.length + lineLength; }
    // The longest line of those pieces, as far as it is seen.
    qint64 longestLineSoFar() const { return std::max(measure.longestLine, lineLength); }
    // Whether plain text is UTF-8 as far as it is seen.
    bool mayBeUtf8() const;

private:
    TextFormat format;
    PieceScan state;
    Utf8Scan utf8;
    TextMeasure measure;
    qint64 lineLength = 0;
    std::array<qint64, 3> lineBreaks{};
    // The last two bytes of the file so far, and how many there were.
    std::array<char, 2> lastBytes{};
    qint64 size = 0;
};

// Turns the editor's text, handed over piece after piece, back into a record
// file's bytes, appended to `bytes`: each line (a last empty row after a
// final line break not counted) with its escapes turned back into bytes and
// a 0 byte after it, and the file ended as `ending` says. Where the lines
// could not be read back from that ending (a last line that is empty), the
// closing 0 byte ends the file; text typed into an empty file ends with it
// too. A piece adds at most maxBytesOf(its size) bytes.
class RecordEncoder
{
public:
    explicit RecordEncoder(RecordEnding ending = RecordEnding::ClosingZero) : ending(ending) {}

    static constexpr qsizetype maxBytesOf(qsizetype characters)
    {
        // What was carried over, a last line's 0 byte and the closing 0.
        return characters + qsizetype(sizeof(PieceScan::carried)) + 2;
    }

    void encode(QByteArrayView piece, QByteArray &bytes);
    void finish(QByteArray &bytes);

private:
    RecordEnding ending;
    PieceScan state;
};

// Counts the bytes that encoding the editor's text gives, by the same scan.
class RecordMeasurer
{
public:
    explicit RecordMeasurer(RecordEnding ending = RecordEnding::ClosingZero) : ending(ending) {}

    void add(QByteArrayView piece);
    qint64 finish();

private:
    RecordEnding ending;
    PieceScan state;
    qint64 size = 0;
};
