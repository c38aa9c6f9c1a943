#include "biofile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr bool isPrintable(unsigned char byte)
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

constexpr qsizetype escapeLength(unsigned char byte)
{
    return byte >= 100 ? 5 : byte >= 10 ? 4 : 3;
}

constexpr qsizetype crlfLength = 2;

// Bytes that stand for themselves both ways: in a record and in its line.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0; byte < 256; ++byte)
        plain[byte] = isPrintable(static_cast<unsigned char>(byte)) && byte != '<';
    return plain;
}();

// Bytes that end a run of plain text in the editor's text of a record file.
constexpr std::array<bool, 256> textStops = [] {
    std::array<bool, 256> stops{};
    stops['<'] = stops['\r'] = stops['\n'] = true;
    return stops;
}();

template <const std::array<bool, 256> &table, bool value>
const char *skipWhile(const char *p, const char *end)
{
    while (p != end && table[static_cast<unsigned char>(*p)] == value)
        ++p;
    return p;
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

Escape escapeAt(const char *begin, const char *end, bool last)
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

// Scans piece after piece; `scanBytes(bytes, last)` scans as far as it can
// decide and tells how far that is, the rest being carried over.
template <typename ScanBytes>
void scanPiece(PieceScan &state, QByteArrayView piece, bool last, ScanBytes scanBytes)
{
    if (state.carriedSize > 0) {
        // What was carried needs only a few more bytes to be decided.
        const qsizetype taken = std::min<qsizetype>(piece.size(), qsizetype(state.carried.size()));
        std::array<char, 2 * sizeof(state.carried)> joined;
        std::memcpy(joined.data(), state.carried.data(), state.carriedSize);
        std::memcpy(joined.data() + state.carriedSize, piece.data(), taken);
        const qsizetype joinedSize = state.carriedSize + taken;
        const qsizetype scanned = scanBytes(QByteArrayView(joined.data(), joinedSize), last && taken == piece.size());
        if (scanned < state.carriedSize) {
            state.carriedSize = joinedSize - scanned;
            std::memcpy(state.carried.data(), joined.data() + scanned, state.carriedSize);
            return;
        }
        piece = piece.sliced(scanned - state.carriedSize);
        state.carriedSize = 0;
    }
    const qsizetype scanned = scanBytes(piece, last);
    state.carriedSize = piece.size() - scanned;
    std::memcpy(state.carried.data(), piece.data() + scanned, state.carriedSize);
}

// File bytes to the editor's text. Output takes text(data, size),
// escape(byte) and lineBreak().
template <typename Output>
qsizetype scanRecordBytes(PieceScan &state, QByteArrayView bytes, bool last, Output &out)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    const char *p = begin;
    while (p != end) {
        if (*p == '\0') {
            // An empty record is shown once something follows it: the last
            // one may be the closing 0 byte.
            if (state.lineOpen || state.emptyRecordPending)
                out.lineBreak();
            state.emptyRecordPending = !state.lineOpen;
            state.lineOpen = false;
            ++p;
            continue;
        }
        if (state.emptyRecordPending)
            out.lineBreak();
        state.emptyRecordPending = false;
        state.lineOpen = true;
        const char *run = p;
        p = skipWhile<plainBytes, true>(p, end);
        if (p != run)
            out.text(run, p - run);
        if (p == end || *p == '\0')
            continue;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '<') {
            const Escape escape = escapeAt(p, end, last);
            if (escape.kind == Escape::NeedMore)
                return p - begin;
            if (escape.kind == Escape::Found)
                out.escape(byte);
            else
                out.text(p, 1);
        } else {
            out.escape(byte);
        }
        ++p;
    }
    return p - begin;
}

template <typename Output>
qsizetype scanPlainBytes(QByteArrayView bytes, bool last, Output &out)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    const char *p = begin;
    while (p != end) {
        const char *run = p;
        while (p != end && *p != '\r' && *p != '\n')
            ++p;
        if (p != run)
            out.text(run, p - run);
        if (p == end)
            break;
        if (*p == '\r') {
            if (p + 1 == end && !last)
                return p - begin;
            p += p + 1 != end && p[1] == '\n' ? crlfLength : 1;
        } else {
            ++p;
        }
        out.lineBreak();
    }
    return p - begin;
}

template <typename Output>
void scanFileBytes(TextFormat format, PieceScan &state, QByteArrayView piece, bool last, Output &out)
{
    scanPiece(state, piece, last, [&](QByteArrayView bytes, bool lastBytes) {
        return format == TextFormat::Records ? scanRecordBytes(state, bytes, lastBytes, out)
                                             : scanPlainBytes(bytes, lastBytes, out);
    });
    if (last && format == TextFormat::Records && state.lineOpen) {
        // A last record that the file ends without its 0 byte.
        out.lineBreak();
        state.lineOpen = false;
    }
}

// The editor's text to record bytes. Output takes bytes(data, size) and
// byte(value).
template <typename Output>
qsizetype scanEditorTextPiece(PieceScan &state, QByteArrayView text, bool last, Output &out)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *p = begin;
    while (p != end) {
        const char *run = p;
        p = skipWhile<textStops, false>(p, end);
        if (p != run) {
            out.bytes(run, p - run);
            state.lineOpen = true;
        }
        if (p == end)
            break;
        if (*p == '<') {
            const Escape escape = escapeAt(p, end, last);
            if (escape.kind == Escape::NeedMore)
                return p - begin;
            out.byte(escape.kind == Escape::Found ? escape.byte : '<');
            p += escape.kind == Escape::Found ? escape.length : 1;
            state.lineOpen = true;
            continue;
        }
        if (*p == '\r') {
            if (p + 1 == end && !last)
                return p - begin;
            p += p + 1 != end && p[1] == '\n' ? crlfLength : 1;
        } else {
            ++p;
        }
        out.byte('\0');
        state.lineOpen = false;
    }
    return p - begin;
}

template <typename Output>
void scanEditorText(PieceScan &state, QByteArrayView piece, bool last, Output &out)
{
    scanPiece(state, piece, last,
              [&](QByteArrayView text, bool lastText) { return scanEditorTextPiece(state, text, lastText, out); });
    if (!last)
        return;
    // A last line that no line break ends is a record too; then the closing 0.
    if (state.lineOpen)
        out.byte('\0');
    out.byte('\0');
    state.lineOpen = false;
}

char *writeEscape(char *out, unsigned char byte)
{
    *out++ = '<';
    if (byte >= 100)
        *out++ = char('0' + byte / 100);
    if (byte >= 10)
        *out++ = char('0' + byte / 10 % 10);
    *out++ = char('0' + byte % 10);
    *out++ = '>';
    return out;
}

struct TextWriter
{
    QByteArray &out;

    void text(const char *data, qsizetype size) { out.append(data, size); }
    void escape(unsigned char byte)
    {
        char spelled[5];
        out.append(spelled, writeEscape(spelled, byte) - spelled);
    }
    void lineBreak() { out.append("\r\n", crlfLength); }
};

struct TextCounter
{
    TextMeasure &measure;
    qint64 &lineLength;

    void text(const char *, qsizetype size) { lineLength += size; }
    void escape(unsigned char byte) { lineLength += escapeLength(byte); }
    void lineBreak()
    {
        measure.longestLine = std::max(measure.longestLine, lineLength);
        measure.length += lineLength + crlfLength;
        lineLength = 0;
    }
};

// Each line copied at its exact size out of a buffer that is reused.
struct LineCollector
{
    QByteArrayList &lines;
    QByteArray line;

    void text(const char *data, qsizetype size) { line.append(data, size); }
    void escape(unsigned char byte)
    {
        char spelled[5];
        line.append(spelled, writeEscape(spelled, byte) - spelled);
    }
    void lineBreak()
    {
        lines.append(QByteArray(line.constData(), line.size()));
        line.resize(0);
    }
};

struct ByteAppender
{
    QByteArray &out;

    void bytes(const char *data, qsizetype size) { out.append(data, size); }
    void byte(unsigned char value) { out.append(char(value)); }
};

struct ByteCounter
{
    qint64 &size;

    void bytes(const char *, qsizetype count) { size += count; }
    void byte(unsigned char) { ++size; }
};

constexpr qsizetype encodedPiece = 1 << 20;

} // namespace

void TextDecoder::decode(QByteArrayView piece, QByteArray &text)
{
    TextWriter writer{text};
    scanFileBytes(format, state, piece, false, writer);
}

void TextDecoder::finish(QByteArray &text)
{
    TextWriter writer{text};
    scanFileBytes(format, state, {}, true, writer);
}

void TextMeasurer::add(QByteArrayView piece)
{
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
    lineLength = 0;
    return measure;
}

RecordEncoder::RecordEncoder(ByteSink sink) : sink(std::move(sink))
{
    buffer.reserve(encodedPiece + 8);
}

void RecordEncoder::encode(QByteArrayView piece)
{
    // Pieces of the editor's text are cut to a megabyte, so that the
    // buffer is passed on before it grows much past one.
    while (!piece.isEmpty()) {
        const QByteArrayView part = piece.first(std::min(piece.size(), encodedPiece));
        ByteAppender appender{buffer};
        scanEditorText(state, part, false, appender);
        flushIfFull();
        piece = piece.sliced(part.size());
    }
}

void RecordEncoder::finish()
{
    ByteAppender appender{buffer};
    scanEditorText(state, {}, true, appender);
    if (!buffer.isEmpty())
        sink(buffer);
    buffer.resize(0);
}

void RecordEncoder::flushIfFull()
{
    if (buffer.size() < encodedPiece)
        return;
    sink(buffer);
    buffer.resize(0);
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

QByteArrayList BioLinesFromBytes(QByteArrayView bytes)
{
    QByteArrayList lines;
    LineCollector collector{lines, {}};
    PieceScan state;
    scanFileBytes(TextFormat::Records, state, bytes, true, collector);
    return lines;
}

namespace {

template <typename Output>
void scanLines(const QByteArrayList &lines, Output &out)
{
    PieceScan state;
    for (const QByteArray &line : lines) {
        scanEditorText(state, line, false, out);
        scanEditorText(state, "\r\n", false, out);
    }
    scanEditorText(state, {}, true, out);
}

} // namespace

QByteArray BioBytesFromLines(const QByteArrayList &lines)
{
    qint64 size = 0;
    ByteCounter counter{size};
    scanLines(lines, counter);
    QByteArray bytes;
    bytes.reserve(size);
    ByteAppender appender{bytes};
    scanLines(lines, appender);
    return bytes;
}

QByteArrayList ReadBioLines(const QString &path)
{
    return BioLinesFromBytes(ReadWholeFile(path));
}

void WriteBioLines(const QString &path, const QByteArrayList &lines)
{
    qint64 size = 0;
    ByteCounter counter{size};
    scanLines(lines, counter);
    ReplaceFileContent(path, size, [&lines](const ByteSink &sink) {
        RecordEncoder encoder(sink);
        for (const QByteArray &line : lines) {
            encoder.encode(line);
            encoder.encode("\r\n");
        }
        encoder.finish();
    });
}
