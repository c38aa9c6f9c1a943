// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Telling one version of a file from another, and what the user may do
// with a name, on each path's exact bytes (pathbytes.h).

#include "fileerror.h"

#include <QtGlobal>

struct stat;

// What tells one version of a file from another: which file it is, its size
// and when it was last written.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// The stamp of the file that path names, links followed; an empty stamp when
// there is none.
FileStamp stampOf(const QString &path);
// The stamp of a file whose status was taken.
FileStamp stampOf(const struct stat &status);

// A save that was to replace one version of a file and found another once
// it held the file: another save or program changed it meanwhile. What()
// says so as the save's failure, for a caller that cannot ask whether to
// overwrite it: "Cannot save file <path>: it was changed on disk since it
// was opened".
class FileChangedError : public FileError
{
public:
    FileChangedError(const QString &path, const FileStamp &found);
    // The version on disk that the save found.
    const FileStamp &found() const { return found_; }

private:
    FileStamp found_;
};

// Whether no file has this name, so that one may be started under it: the
// name is missing from a folder that exists and can be searched. A file that
// cannot be looked at (its folder cannot be searched) is not missing.
bool isAbsent(const QString &path);

// Whether the user may write the file (links followed), or make it, where
// there is none, in its folder.
bool mayWrite(const QString &path);
