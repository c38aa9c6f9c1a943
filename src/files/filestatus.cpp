// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestatus.h"

#include "filemessages.h"
#include "pathbytes.h"
#include "pathresolve.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileStamp StampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

FileStamp StampOf(const QString &path)
{
    const std::optional<QByteArray> bytes = BytesOfPath(path);
    struct stat status;
    if (!bytes || stat(bytes->constData(), &status) != 0)
        return {};
    return StampOf(status);
}

FileChangedError::FileChangedError(const QString &path, const FileStamp &found)
    : FileError(FileMessages::changedOnDiskSinceOpened(path)),
      found_(found)
{
}

// A link that leads nowhere yet names a missing file: saving makes the file
// it leads to.
bool IsAbsent(const QString &path)
{
    const std::optional<QByteArray> bytes = BytesOfPath(path);
    const std::optional<Target> target = bytes ? FollowLinks(*bytes) : std::nullopt;
    if (!target || target->status)
        return false;
    const QByteArray folder = FolderOf(target->path);
    struct stat status;
    return stat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) == 0;
}

bool MayWrite(const QString &path)
{
    const std::optional<QByteArray> bytes = BytesOfPath(path);
    const std::optional<Target> target = bytes ? FollowLinks(*bytes) : std::nullopt;
    if (!target)
        return false;
    if (target->status)
        return faccessat(AT_FDCWD, target->path.constData(), W_OK, AT_EACCESS) == 0;
    return faccessat(AT_FDCWD, FolderOf(target->path).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}
