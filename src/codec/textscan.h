// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scanning core that every reader and writer of text shares: how bytes
// are shown, where escapes start, and how a scan of pieces carries what it
// cannot decide yet over to the next piece. Internal to the codec.

#include "bytescan.h"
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
// The room that the writers below need beyond what they write.
inline constexpr qsizetype writerSlack = std::max(shownSlack, bytescan::copySlack);

// Where the scan of a record's bytes has to look closer: the end of the
// record and a "<".
inline constexpr std::array<bool, 256> recordStops = [] {
    std::array<bool, 256> stops{};
    stops[0] = stops['<'] = true;
    return stops;
}();

// Adds to `length` how long the bytes from p up to the next 0 or "<" are
// shown, and gives that stop or end. With SSE2, sixteen bytes at a time:
// the escapes' lengths are summed without a branch, and the scan stops only
// at the few 0 and "<" bytes.
inline const unsigned char *addShownLength(const unsigned char *p, const unsigned char *end, qint64 &length)
{
#if BIOEDIT_VECTOR_SCAN
    constexpr qsizetype vectorSize = sizeof(__m128i);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // What each byte's escape adds to the byte: 2 for 1..9, 3 for 10..31,
    // 4 for 127..255 (negative as signed bytes).
    const auto addedBy = [zero](__m128i v) {
        const __m128i notNegative = _mm_cmpgt_epi8(v, _mm_set1_epi8(-1));
        const __m128i below32 = _mm_and_si128(notNegative, _mm_cmplt_epi8(v, _mm_set1_epi8(32)));
        const __m128i below10 = _mm_and_si128(notNegative, _mm_cmplt_epi8(v, _mm_set1_epi8(10)));
        const __m128i high = _mm_or_si128(_mm_cmplt_epi8(v, zero), _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
        const __m128i added = _mm_sub_epi8(_mm_and_si128(below32, _mm_set1_epi8(3)), _mm_and_si128(below10, _mm_set1_epi8(1)));
        return _mm_add_epi8(added, _mm_and_si128(high, _mm_set1_epi8(4)));
    };
    __m128i sums = zero;
    qint64 counted = 0;
    bool stopped = false;
    for (; end - p >= vectorSize; p += vectorSize) {
        const __m128i v = bytescan::vectors::load(p);
        const int stops = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), bytescan::vectors::equal(v, '<')));
        if (stops) {
            const int run = bytescan::lowestBit(stops);
            const __m128i before = _mm_cmpgt_epi8(_mm_set1_epi8(char(run)), lanes);
            sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(addedBy(v), before), zero));
            counted += run;
            p += run;
            stopped = true;
            break;
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(addedBy(v), zero));
        counted += vectorSize;
    }
    quint64 halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(halves), sums);
    length += counted + qint64(halves[0] + halves[1]);
    if (stopped)
        return p;
#endif
    for (; p != end && !recordStops[*p]; ++p)
        length += shownBytes[*p].length;
    return p;
}

// Where the scan of the editor's text has to look closer: a "<" and the
// line breaks.
inline constexpr std::array<bool, 256> editorTextStops = [] {
    std::array<bool, 256> stops{};
    stops['<'] = stops['\r'] = stops['\n'] = true;
    return stops;
}();

// The first line break at or after p, or end.
inline const char *nextLineBreak(const char *p, const char *end)
{
    const auto *const found = bytescan::findStop<bytescan::LineBreakStops>(reinterpret_cast<const unsigned char *>(p),
                                                                          reinterpret_cast<const unsigned char *>(end));
    return reinterpret_cast<const char *>(found);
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

// Writes record text into room made beforehand, with writerSlack bytes to
// spare.
struct TextWriter
{
    char *out;

    const unsigned char *shownRun(const unsigned char *p, const unsigned char *end)
    {
        char *o = out;
        for (;;) {
            p = bytescan::copyUntilStop<bytescan::RecordByteStops>(p, end, o);
            // Bytes shown escaped tend to come together.
            while (p != end && !isPrintable(*p) && !recordStops[*p])
                o = write(o, shownBytes[*p++]);
            if (p == end || recordStops[*p])
                break;
        }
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

// Writes into room made beforehand, with writerSlack bytes to spare.
struct ByteWriter
{
    char *out;

    const unsigned char *bytesRun(const unsigned char *p, const unsigned char *end)
    {
        return bytescan::copyUntilStop<bytescan::EditorTextStops>(p, end, out);
    }
    void byte(unsigned char value) { *out++ = char(value); }
};

} // namespace textscan
