// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The record file: a run of records, each a run of non-zero bytes ended by
// one 0 byte, and a closing 0 byte. A line shows its record with every byte
// outside 32..126 as a decimal escape such as "<10>", and a "<" that would
// otherwise start an escape as "<60>", so that lines turn back into the
// same bytes. A line holds no 0, CR or LF byte.

#include "textcodec.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether the file at path is a record file: its name, after the last "/",
// is "bio.dat" in any letter case. Only "/" ends a folder here: "a:bio.dat"
// and "x\bio.dat" are plain files named so.
bool isRecordFile(const QString &path);

// Fail with FileError, as the file layer does.
QByteArrayList ReadBioLines(const QString &path);
void WriteBioLines(const QString &path, const QByteArrayList &lines);

// The same conversions without a file.
QByteArrayList bioLinesFromBytes(QByteArrayView bytes);
QByteArray bioBytesFromLines(const QByteArrayList &lines);

// An escape in the text of a record file, which saving turns into the byte
// it stands for: "<", 1 to 3 digits without a leading zero of a byte that
// is shown escaped, ">". No escape holds a "<" but its first, so whether
// one starts at a "<" depends on nothing before it.
struct TextEscape
{
    qsizetype start = 0;
    qsizetype length = 0;
    unsigned char byte = 0;
};

// The longest escape, "<255>".
inline constexpr qsizetype longestEscape = 5;

// The escape that starts at `position` of text, if one does; an escape cut
// off by the end of text is none.
std::optional<TextEscape> escapeAt(QByteArrayView text, qsizetype position);

// The escape that holds the character at `position` of text, if one does.
// Escapes never overlap, so there is at most one.
std::optional<TextEscape> escapeHolding(QByteArrayView text, qsizetype position);

// What typed or pasted bytes become in a record file's text, so that the
// text shown is the one that reading the saved file shows: every byte that
// a record shows escaped becomes its escape ("<9>" for a tab, "<233>" for
// é), CR and LF stay the line breaks they are, and a 0 byte, which ends a
// record, becomes a line break (CR LF). Nothing when every byte stays as it
// is.
std::optional<QByteArray> recordTextOfInput(QByteArrayView bytes);
