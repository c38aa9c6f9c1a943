// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The record format as plainly as it can be said, a byte at a time, for the
// tests to check the program's own fast scans against: nothing here shares
// code with them.

#include <QByteArray>
#include <QByteArrayList>

namespace reference {

inline bool isPrintable(unsigned char byte)
{
    return byte >= 32 && byte <= 126;
}

// The bytes that a record shows as escapes, and so the only values that an
// escape in a line stands for: "<" itself and every byte outside 32..126
// but 0, which cannot be in a record.
inline bool isEscaped(int value)
{
    return (value >= 1 && value <= 31) || value == '<' || (value >= 127 && value <= 255);
}

// The length of the escape "<" digits ">" at `at` of text, 1 to 3 digits
// without a leading zero of an escaped value, and that value; 0 if there is
// none.
inline int escapeAt(const QByteArray &text, qsizetype at, int *value)
{
    if (at >= text.size() || text[at] != '<')
        return 0;
    qsizetype p = at + 1;
    int number = 0;
    int digits = 0;
    while (p < text.size() && digits < 3 && text[p] >= '0' && text[p] <= '9') {
        if (digits == 0 && text[p] == '0')
            return 0;
        number = number * 10 + (text[p] - '0');
        ++digits;
        ++p;
    }
    if (digits == 0 || p >= text.size() || text[p] != '>' || !isEscaped(number))
        return 0;
    *value = number;
    return int(p + 1 - at);
}

inline QByteArray escapeOf(unsigned char byte)
{
    return '<' + QByteArray::number(byte) + '>';
}

// One record as its line shows it: bytes outside 32..126 as escapes, and a
// "<" that would start an escape as "<60>", so that the line reads back as
// the same bytes.
inline QByteArray lineOfRecord(const QByteArray &record)
{
    QByteArray line;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const auto byte = static_cast<unsigned char>(record[i]);
        int value = 0;
        if (byte == '<' && escapeAt(record, i, &value))
            line += escapeOf('<');
        else if (isPrintable(byte))
            line += char(byte);
        else
            line += escapeOf(byte);
    }
    return line;
}

// A record file's lines: one for each record, the closing 0 byte none, and
// a last record that the file ends without its 0 byte one too.
inline QByteArrayList linesOfFile(const QByteArray &file)
{
    if (file.isEmpty())
        return {};
    QByteArrayList records = file.split('\0');
    if (file.endsWith('\0')) {
        records.removeLast();
        if (!records.isEmpty() && records.last().isEmpty())
            records.removeLast();
    }
    QByteArrayList lines;
    for (const QByteArray &record : records)
        lines.append(lineOfRecord(record));
    return lines;
}

// A line's record: every escape made the byte it stands for.
inline QByteArray recordOfLine(const QByteArray &line)
{
    QByteArray record;
    for (qsizetype i = 0; i < line.size();) {
        int value = 0;
        if (const int length = escapeAt(line, i, &value)) {
            record += char(value);
            i += length;
        } else {
            record += line[i++];
        }
    }
    return record;
}

// The file written from lines: each line's record and its 0 byte, then the
// closing 0.
inline QByteArray fileOfLines(const QByteArrayList &lines)
{
    QByteArray file;
    for (const QByteArray &line : lines)
        file += recordOfLine(line) + '\0';
    return file + '\0';
}

// The editor's text of a record file: its lines, each ended by CR LF.
inline QByteArray textOfFile(const QByteArray &file)
{
    QByteArray text;
    for (const QByteArray &line : linesOfFile(file))
        text += line + "\r\n";
    return text;
}

} // namespace reference
