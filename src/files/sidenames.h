// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the files that a save makes of its own go and how they are named
// (sidefiles.h tells what they are).

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

inline constexpr char newFileMark[] = ".new-";
inline constexpr char crashCopyMark[] = ".crash-copy-";
// As long as crashCopyMark, so that a copy's note fits wherever it does.
inline constexpr char noteMark[] = ".crash-note-";
static_assert(sizeof noteMark == sizeof crashCopyMark);
inline constexpr qsizetype uniqueSuffixLength = 6;

// A unique suffix, made at random.
QByteArray uniqueSuffix();
bool isUniqueSuffix(QByteArrayView text);

// Where the side files of a file go, and what their names start with.
struct Place
{
    QByteArray folder;
    QByteArray stem;
};

// Beside the file.
Place besideFile(const QByteArray &target);
// In the user's cache folder, made if missing and asked for; `makeError`
// tells why it could not be made.
Place inCacheFolder(const QByteArray &target, bool make, int *makeError = nullptr);
// In the cache folder under the name that copies had before.
Place inCacheFolderAsBefore(const QByteArray &target);
// Whether no other file than `target` has its name of before: a copy under
// that name is then its own.
bool aloneInNameAsBefore(const QByteArray &target);

// A side file's name: its stem, its mark and its unique suffix.
struct SideName
{
    QByteArray stem;
    QByteArray suffix;
};

// The stem and suffix of a name made of them and `mark`, if it is one.
std::optional<SideName> sideNameOf(QByteArrayView name, QByteArrayView mark);
// The name of the note of the crash copy of that name.
QByteArray noteNameOf(const QByteArray &copyName);
