#include "biofile.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace {

constexpr bool isPrintable(unsigned char byte)
{
    return byte >= 32 && byte <= 126;
}

// The bytes that reading shows as escapes: every byte outside 32..126
// but 0, which cannot be in a record, and "<" itself.
bool isEscapedValue(int value)
{
    return (value >= 1 && value <= 31) || value == '<' || (value >= 127 && value <= 255);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the escape that starts at begin ("<" 1 to 3 digits without a
// leading zero ">"), or 0 when none starts there; its byte goes to *byte.
qsizetype escapeAt(const char *begin, const char *end, unsigned char *byte)
{
    const char *p = begin + 1;
    if (p == end || *p < '1' || *p > '9')
        return 0;
    int value = 0;
    for (int digits = 0; digits < 3 && p != end && isDigit(*p); ++digits, ++p)
        value = value * 10 + (*p - '0');
    if (p == end || *p != '>' || !isEscapedValue(value))
        return 0;
    *byte = static_cast<unsigned char>(value);
    return p + 1 - begin;
}

bool startsEscape(const char *begin, const char *end)
{
    unsigned char unused;
    return escapeAt(begin, end, &unused) != 0;
}

// Bytes that stand for themselves in a line, both ways.
bool isPlain(unsigned char byte)
{
    return isPrintable(byte) && byte != '<';
}

char *appendEscape(char *out, unsigned char byte)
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

constexpr qsizetype escapeLength(unsigned char byte)
{
    return byte >= 100 ? 5 : byte >= 10 ? 4 : 3;
}

// How many more characters than bytes each byte takes when shown; "<" is
// counted apart, as it depends on what follows it.
constexpr std::array<unsigned char, 256> extraWidths = [] {
    std::array<unsigned char, 256> widths{};
    for (int byte = 0; byte < 256; ++byte)
        if (!isPrintable(static_cast<unsigned char>(byte)))
            widths[byte] = static_cast<unsigned char>(escapeLength(static_cast<unsigned char>(byte)) - 1);
    return widths;
}();

qsizetype displayLength(const char *begin, const char *end)
{
    qsizetype length = end - begin;
    for (const char *p = begin; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        length += extraWidths[byte];
        if (byte == '<' && startsEscape(p, end))
            length += escapeLength(byte) - 1;
    }
    return length;
}

// The display form of one record, allocated once at its final size.
QByteArray lineFromRecord(const char *begin, const char *end)
{
    QByteArray line(displayLength(begin, end), Qt::Uninitialized);
    char *out = line.data();
    for (const char *p = begin; p != end;) {
        const char *run = p;
        while (p != end && isPlain(static_cast<unsigned char>(*p)))
            ++p;
        std::memcpy(out, run, p - run);
        out += p - run;
        if (p == end)
            break;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '<' && !startsEscape(p, end))
            *out++ = '<';
        else
            out = appendEscape(out, byte);
        ++p;
    }
    return line;
}

// Writes the record of one line at out; returns the end of what was written.
char *recordFromLine(const QByteArray &line, char *out)
{
    const char *p = line.constData();
    const char *const end = p + line.size();
    while (p != end) {
        const char *lt = static_cast<const char *>(std::memchr(p, '<', end - p));
        const char *runEnd = lt ? lt : end;
        std::memcpy(out, p, runEnd - p);
        out += runEnd - p;
        p = runEnd;
        if (p == end)
            break;
        unsigned char byte;
        if (const qsizetype length = escapeAt(p, end, &byte)) {
            *out++ = char(byte);
            p += length;
        } else {
            *out++ = *p++;
        }
    }
    *out++ = '\0';
    return out;
}

// A file whose last record is empty and ends it (it ends with two 0 bytes, or
// is the single byte 0) holds its closing 0 byte there, which is no record.
qsizetype recordsLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    const bool closed = size >= 1 && bytes[size - 1] == '\0' && (size == 1 || bytes[size - 2] == '\0');
    return closed ? size - 1 : size;
}

QString cannotOpen(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(path);
}

[[noreturn]] void fail(const QString &message)
{
    throw FileError(message.toStdString());
}

} // namespace

QByteArrayList BioLinesFromBytes(QByteArrayView bytes)
{
    QByteArrayList lines;
    const char *p = bytes.data();
    const char *const end = p + recordsLength(bytes);
    while (p != end) {
        const char *zero = static_cast<const char *>(std::memchr(p, '\0', end - p));
        const char *recordEnd = zero ? zero : end;
        lines.append(lineFromRecord(p, recordEnd));
        p = zero ? zero + 1 : end;
    }
    return lines;
}

QByteArray BioBytesFromLines(const QByteArrayList &lines)
{
    // An escape is never shorter than its byte, so the characters of the lines
    // bound the records' bytes.
    qsizetype bound = 1;
    for (const QByteArray &line : lines)
        bound += line.size() + 1;
    QByteArray bytes(bound, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QByteArray &line : lines)
        out = recordFromLine(line, out);
    *out++ = '\0';
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(cannotOpen(path));
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(cannotOpen(path));
    return content;
}

void ReplaceFileContent(const QString &path, QByteArrayView content)
{
    QSaveFile file(path);
    // In a folder that is not writable a temporary file cannot be made beside
    // the old one, but the old one may still be writable in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot create file %1").arg(path));
    if (file.write(content.data(), content.size()) != content.size() || !file.commit())
        fail(QStringLiteral("Stream write error"));
}

QByteArrayList ReadBioLines(const QString &path)
{
    return BioLinesFromBytes(ReadWholeFile(path));
}

void WriteBioLines(const QString &path, const QByteArrayList &lines)
{
    ReplaceFileContent(path, BioBytesFromLines(lines));
}
