#pragma once

// The scanning core that every reader and writer of text shares: how bytes
// are shown, where escapes start, and how a scan of pieces carries what it
// cannot decide yet over to the next piece. Internal to the format library.

#include "textcodec.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstring>

namespace textscan {


constexpr bool isPrintable(int byte)
{
    return byte >= 32 && byte <= 126;
}

// The bytes that reading shows as escapes: every byte outside 32..126
// but 0, which cannot be in a record, and "<" itself.
constexpr bool isEscapedValue(int value)
{
    return (value >= 1 && value <= 31) || value == '<' || (value >= 127 && value <= 255);
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline constexpr qsizetype crlfLength = 2;

// Record text ends each line with CR LF.
inline constexpr LineBreak recordLineBreak = LineBreak::CrLf;

constexpr qsizetype lengthOf(LineBreak lineBreak)
{
    return lineBreak == LineBreak::CrLf ? crlfLength : 1;
}

// How a byte is shown in a line: itself, or "<", its value in decimal and
// ">". The text is padded so that it is copied as one word.
struct Shown
{
    char text[8];
    qsizetype length;
};

constexpr Shown escapeOf(int byte)
{
    Shown shown{};
    qsizetype n = 0;
    shown.text[n++] = '<';
    if (byte >= 100)
        shown.text[n++] = char('0' + byte / 100);
    if (byte >= 10)
        shown.text[n++] = char('0' + byte / 10 % 10);
    shown.text[n++] = char('0' + byte % 10);
    shown.text[n++] = '>';
    shown.length = n;
    return shown;
}

// Every byte of a record as shown, "<" as itself: whether a "<" would start
// an escape depends on what follows it.
inline constexpr std::array<Shown, 256> shownBytes = [] {
    std::array<Shown, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = isPrintable(byte) ? Shown{{char(byte)}, 1} : escapeOf(byte);
    return table;
}();

inline constexpr Shown lessThanEscape = escapeOf('<');
inline constexpr qsizetype shownSlack = sizeof(Shown::text);

// Where the scan of a record's bytes has to look closer: the end of the
// record and a "<".
inline constexpr std::array<bool, 256> recordStops = [] {
    std::array<bool, 256> stops{};
    stops[0] = stops['<'] = true;
    return stops;
}();

// Where the scan of the editor's text has to look closer: a "<" and the
// line breaks.
inline constexpr std::array<bool, 256> editorTextStops = [] {
    std::array<bool, 256> stops{};
    stops['<'] = stops['\r'] = stops['\n'] = true;
    return stops;
}();

// The first line break at or after p, or end. Lines of plain text are long
// runs: eight bytes are tested at once, and only a word that may hold a
// line break is looked at byte by byte.
inline const char *nextLineBreak(const char *p, const char *end)
{
    constexpr quint64 eachByte = 0x0101010101010101;
    constexpr quint64 highBits = 0x8080808080808080;
    const auto anyZero = [](quint64 word) { return (word - eachByte) & ~word & highBits; };
    constexpr qsizetype wordSize = sizeof(quint64);
    for (;;) {
        quint64 word;
        while (end - p >= wordSize && (std::memcpy(&word, p, wordSize),
                                       !(anyZero(word ^ (eachByte * '\r')) | anyZero(word ^ (eachByte * '\n')))))
            p += wordSize;
        const char *const wordEnd = std::min(end, p + wordSize);
        while (p != wordEnd && *p != '\r' && *p != '\n')
            ++p;
        if (p != wordEnd || p == end)
            return p;
    }
}

// What starts at a "<": an escape ("<" 1 to 3 digits without a leading zero
// ">", of a byte that is shown escaped), none, or not known until more of
// the text is seen.
struct Escape
{
    enum Kind { None, Found, NeedMore } kind = None;
    unsigned char byte = 0;
    qsizetype length = 0;
};

inline Escape escapeAt(const char *begin, const char *end, bool last)
{
    const Escape needMore{last ? Escape::None : Escape::NeedMore};
    const char *p = begin + 1;
    if (p == end)
        return needMore;
    if (*p < '1' || *p > '9')
        return {};
    int value = 0;
    for (int digits = 0; digits < 3 && p != end && isDigit(*p); ++digits, ++p)
        value = value * 10 + (*p - '0');
    if (p == end)
        return needMore;
    if (*p != '>' || !isEscapedValue(value))
        return {};
    return {Escape::Found, static_cast<unsigned char>(value), p + 1 - begin};
}

// memcpy wants real pointers even for nothing, and an empty piece has none.
inline void copyBytes(char *to, const char *from, qsizetype size)
{
    if (size > 0)
        std::memcpy(to, from, size);
}

// Scans piece after piece; `scanBytes(bytes, last)` scans as far as it can
// decide and tells how far that is, the rest being carried over.
template <typename ScanBytes>
void scanPiece(PieceScan &state, QByteArrayView piece, bool last, ScanBytes scanBytes)
{
    if (state.carriedSize > 0) {
        // What was carried needs only a few more bytes to be decided.
        const qsizetype taken = std::min<qsizetype>(piece.size(), qsizetype(state.carried.size()));
        std::array<char, 2 * sizeof(state.carried)> joined;
        copyBytes(joined.data(), state.carried.data(), state.carriedSize);
        copyBytes(joined.data() + state.carriedSize, piece.data(), taken);
        const qsizetype joinedSize = state.carriedSize + taken;
        const qsizetype scanned = scanBytes(QByteArrayView(joined.data(), joinedSize), last && taken == piece.size());
        if (scanned < state.carriedSize) {
            state.carriedSize = joinedSize - scanned;
            copyBytes(state.carried.data(), joined.data() + scanned, state.carriedSize);
            return;
        }
        piece = piece.sliced(scanned - state.carriedSize);
        state.carriedSize = 0;
    }
    const qsizetype scanned = scanBytes(piece, last);
    state.carriedSize = piece.size() - scanned;
    copyBytes(state.carried.data(), piece.data() + scanned, state.carriedSize);
}

// Calls step(byte) for each byte from p up to the next stop, and gives that
// stop or end.
template <const std::array<bool, 256> &stops, typename Step>
const unsigned char *forEachUntilStop(const unsigned char *p, const unsigned char *end, Step step)
{
    while (p != end && !stops[*p])
        step(*p++);
    return p;
}

// Record file bytes to the editor's text. Output takes shownRun(p, end),
// which shows each byte up to the next 0 or "<" and gives where it stopped,
// lessThan(startsEscape) and lineBreak(lineBreak).
//
// Plain and escaped bytes take the same step, so that the scan branches
// only at the few "<" and 0 bytes; the outputs keep what they change in
// locals while they step, as a byte written through a pointer could be
// any of their members.
template <typename Output>
qsizetype scanRecordBytes(PieceScan &state, QByteArrayView bytes, bool last, Output &out)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = begin + bytes.size();
    const unsigned char *p = begin;
    bool lineOpen = state.lineOpen;
    bool emptyRecordPending = state.emptyRecordPending;
    const auto stopAt = [&](const unsigned char *stop) {
        state.lineOpen = lineOpen;
        state.emptyRecordPending = emptyRecordPending;
        return stop - begin;
    };
    while (p != end) {
        if (*p == 0) {
            // An empty record is shown once something follows it: the last
            // one may be the closing 0 byte.
            if (lineOpen || emptyRecordPending)
                out.lineBreak(recordLineBreak);
            emptyRecordPending = !lineOpen;
            lineOpen = false;
            ++p;
            continue;
        }
        if (emptyRecordPending)
            out.lineBreak(recordLineBreak);
        emptyRecordPending = false;
        lineOpen = true;
        // The rest of the record, or of the piece.
        for (;;) {
            p = out.shownRun(p, end);
            if (p == end || *p == 0)
                break;
            const Escape escape = escapeAt(reinterpret_cast<const char *>(p), reinterpret_cast<const char *>(end), last);
            if (escape.kind == Escape::NeedMore)
                return stopAt(p);
            out.lessThan(escape.kind == Escape::Found);
            ++p;
        }
    }
    return stopAt(p);
}

// The lines of plain text: Output takes text(data, size) for what lies
// between line breaks and lineBreak(lineBreak).
template <typename Output>
qsizetype scanPlainBytes(QByteArrayView bytes, bool last, Output &out)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    const char *p = begin;
    while (p != end) {
        const char *run = p;
        p = nextLineBreak(p, end);
        if (p != run)
            out.text(run, p - run);
        if (p == end)
            break;
        LineBreak lineBreak = LineBreak::Lf;
        if (*p == '\r') {
            if (p + 1 == end && !last)
                return p - begin;
            lineBreak = p + 1 != end && p[1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
        }
        p += lengthOf(lineBreak);
        out.lineBreak(lineBreak);
    }
    return p - begin;
}

// A record file's bytes to the editor's text.
template <typename Output>
void scanRecordFile(PieceScan &state, QByteArrayView piece, bool last, Output &out)
{
    scanPiece(state, piece, last,
              [&](QByteArrayView bytes, bool lastBytes) { return scanRecordBytes(state, bytes, lastBytes, out); });
    if (last && state.lineOpen) {
        // A last record that the file ends without its 0 byte.
        out.lineBreak(recordLineBreak);
        state.lineOpen = false;
    }
}

// The lines of a plain text file.
template <typename Output>
void scanPlainFile(PieceScan &state, QByteArrayView piece, bool last, Output &out)
{
    scanPiece(state, piece, last,
              [&](QByteArrayView bytes, bool lastBytes) { return scanPlainBytes(bytes, lastBytes, out); });
}

// The editor's text to record bytes, as far as it can be decided. Output
// takes bytesRun(p, end), which passes on each byte up to the next "<" or
// line break and gives where it stopped, and byte(value).
//
// The 0 byte that a line break gives is held back until more of the text
// follows, so that finishing can end the file as it ended when read.
template <typename Output>
qsizetype scanEditorTextPiece(PieceScan &state, QByteArrayView text, bool last, Output &out)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = begin + text.size();
    const unsigned char *p = begin;
    bool lineOpen = state.lineOpen;
    bool recordEndPending = state.recordEndPending;
    bool endedLineEmpty = state.endedLineEmpty;
    const auto stopAt = [&](const unsigned char *stop) {
        state.lineOpen = lineOpen;
        state.recordEndPending = recordEndPending;
        state.endedLineEmpty = endedLineEmpty;
        return stop - begin;
    };
    const auto openLine = [&] {
        if (recordEndPending)
            out.byte('\0');
        recordEndPending = false;
        lineOpen = true;
    };
    while (p != end) {
        if (!editorTextStops[*p]) {
            openLine();
            p = out.bytesRun(p, end);
            continue;
        }
        if (*p == '<') {
            const Escape escape = escapeAt(reinterpret_cast<const char *>(p), reinterpret_cast<const char *>(end), last);
            if (escape.kind == Escape::NeedMore)
                return stopAt(p);
            openLine();
            out.byte(escape.kind == Escape::Found ? escape.byte : '<');
            p += escape.kind == Escape::Found ? escape.length : 1;
            continue;
        }
        if (*p == '\r') {
            if (p + 1 == end && !last)
                return stopAt(p);
            p += p + 1 != end && p[1] == '\n' ? crlfLength : 1;
        } else {
            ++p;
        }
        if (recordEndPending)
            out.byte('\0');
        recordEndPending = true;
        endedLineEmpty = !lineOpen;
        lineOpen = false;
    }
    return stopAt(p);
}

// The bytes that end a record file after its last line, as `ending` asks
// where the lines can be read back from it.
template <typename Output>
void endRecords(PieceScan &state, RecordEnding ending, Output &out)
{
    const bool anyLine = state.lineOpen || state.recordEndPending;
    const bool lastLineEmpty = state.recordEndPending && state.endedLineEmpty;
    if (ending == RecordEnding::Empty)
        ending = anyLine ? RecordEnding::ClosingZero : RecordEnding::Unterminated;
    if (lastLineEmpty)
        ending = RecordEnding::ClosingZero;
    switch (ending) {
    case RecordEnding::ClosingZero:
        if (anyLine)
            out.byte('\0');
        out.byte('\0');
        break;
    case RecordEnding::NoClosingZero:
        if (anyLine)
            out.byte('\0');
        break;
    case RecordEnding::Unterminated:
    case RecordEnding::Empty:
        break;
    }
    state.lineOpen = state.recordEndPending = false;
}

template <typename Output>
void scanEditorText(PieceScan &state, QByteArrayView piece, bool last, RecordEnding ending, Output &out)
{
    scanPiece(state, piece, last,
              [&](QByteArrayView text, bool lastText) { return scanEditorTextPiece(state, text, lastText, out); });
    if (last)
        endRecords(state, ending, out);
}

// How many bytes the UTF-8 character that `lead` starts has; 1 for a byte
// that starts none, which checking then finds wrong.
constexpr qsizetype utf8Length(unsigned char lead)
{
    return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

constexpr bool isUtf8Continuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// Where the character that the end of bytes cuts off starts; the end when
// none is cut.
inline qsizetype cutCharacterStart(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    const qsizetype reach = std::min<qsizetype>(size, 3);
    for (qsizetype back = 1; back <= reach; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (!isUtf8Continuation(byte))
            return utf8Length(byte) > back ? size - back : size;
    }
    return size;
}

// Checks that the pieces are UTF-8, until one is not. A character that a
// piece's end cuts is carried over and checked once the next piece has
// completed it.
inline void checkUtf8(Utf8Scan &state, QByteArrayView piece, bool last)
{
    if (!state.valid)
        return;
    if (state.carriedSize > 0) {
        const qsizetype wanted = utf8Length(static_cast<unsigned char>(state.carried[0])) - state.carriedSize;
        const qsizetype taken = std::min(wanted, piece.size());
        copyBytes(state.carried.data() + state.carriedSize, piece.data(), taken);
        state.carriedSize += taken;
        piece = piece.sliced(taken);
        if (taken < wanted) {
            // The end of the file cuts the character.
            state.valid = !last;
            return;
        }
        state.valid = QByteArrayView(state.carried.data(), state.carriedSize).isValidUtf8();
        state.carriedSize = 0;
        if (!state.valid)
            return;
    }
    const qsizetype cut = last ? piece.size() : cutCharacterStart(piece);
    state.valid = piece.first(cut).isValidUtf8();
    state.carriedSize = piece.size() - cut;
    copyBytes(state.carried.data(), piece.data() + cut, state.carriedSize);
}

// Writes record text into room made beforehand, with shownSlack bytes to
// spare.
struct TextWriter
{
    char *out;

    const unsigned char *shownRun(const unsigned char *p, const unsigned char *end)
    {
        char *o = out;
        p = forEachUntilStop<recordStops>(p, end, [&o](unsigned char byte) { o = write(o, shownBytes[byte]); });
        out = o;
        return p;
    }
    void lessThan(bool startsEscape) { out = write(out, startsEscape ? lessThanEscape : shownBytes['<']); }
    void lineBreak(LineBreak)
    {
        *out++ = '\r';
        *out++ = '\n';
    }

private:
    static char *write(char *o, const Shown &shown)
    {
        std::memcpy(o, shown.text, shownSlack);
        return o + shown.length;
    }
};

// Writes into room made beforehand.
struct ByteWriter
{
    char *out;

    const unsigned char *bytesRun(const unsigned char *p, const unsigned char *end)
    {
        char *o = out;
        p = forEachUntilStop<editorTextStops>(p, end, [&o](unsigned char byte) { *o++ = char(byte); });
        out = o;
        return p;
    }
    void byte(unsigned char value) { *out++ = char(value); }
};

} // namespace textscan
