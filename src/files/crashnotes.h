// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The note beside a crash copy: which file the copy is of, and what that
// file is to hold once the save that made the copy is done.

#include <QByteArray>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

// Which file a copy is of: its device and inode and, where the file system
// tells it, when the file was made, since a removed file's inode is given
// to the next new one.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray born;

    bool isOf(const FileIdentity &file) const
    {
        return device == file.device && inode == file.inode && (born.isEmpty() || file.born.isEmpty() || born == file.born);
    }
};

// The identity of the file with this status that statx finds as `at`,
// `path` and `flags` say: an open file by default.
FileIdentity identityOf(const struct stat &status, int at, const char *path = "", int flags = AT_EMPTY_PATH);

// A note holds lines of a word and its value:
//   file DEVICE INODE BORN   (BORN "-" where it is not known)
//   size SIZE                (of the new content)
//   checksum HEX             (of the new content, once it is written)
struct CrashNote
{
    FileIdentity file;
    qint64 newSize = -1;
    std::optional<quint64> checksum;
};

QByteArray textOf(const CrashNote &note);
// None when the text is not a note's.
std::optional<CrashNote> crashNoteFrom(const QByteArray &text);

// Whether the file at target, which ends in no link, is still the one of
// that identity and holds the new content that the note tells of.
bool holdsNewContent(const QByteArray &target, const FileIdentity &identity, const CrashNote &note);
