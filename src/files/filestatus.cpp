// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestatus.h"

#include "filemessages.h"
#include "pathbytes.h"
#include "pathresolve.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reduces a file's status to a stamp that can be compared later, and tells whether a name is free
// or may be written. Each path goes through bytesOfPath first; isAbsent and mayWrite then follow
// links, so both judge where the links end. No file is held open, so an answer holds for the
// moment of the call.
FileStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

FileStamp stampOf(const QString &path)
{
    const std::optional<QByteArray> bytes = bytesOfPath(path);
    struct stat status;
    if (!bytes || stat(bytes->constData(), &status) != 0)
        return {};
    return stampOf(status);
}

FileChangedError::FileChangedError(const QString &path, const FileStamp &found)
    : FileError(FileMessages::changedOnDiskSinceOpened(path)),
      found_(found)
{
}

// A link that leads nowhere yet names a missing file: saving makes the file
// it leads to.
bool isAbsent(const QString &path)
{
    const std::optional<QByteArray> bytes = bytesOfPath(path);
    const std::optional<Target> target = bytes ? followLinks(*bytes) : std::nullopt;
    if (!target || target->status)
        return false;
    // followLinks also gives no status when a folder further up is missing, so the folder itself
    // must still be shown to exist.
    const QByteArray folder = folderOf(target->path);
    struct stat status;
    return stat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) == 0;
}

bool mayWrite(const QString &path)
{
    const std::optional<QByteArray> bytes = bytesOfPath(path);
    const std::optional<Target> target = bytes ? followLinks(*bytes) : std::nullopt;
    if (!target)
        return false;
    if (target->status)
        return faccessat(AT_FDCWD, target->path.constData(), W_OK, AT_EACCESS) == 0;
    // Making a new name takes both write and search permission on the folder.
    return faccessat(AT_FDCWD, folderOf(target->path).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}
