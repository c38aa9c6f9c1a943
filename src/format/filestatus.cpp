/*
 * Words the errors of opening, creating and saving a file, and tells whether a path is absent or
 * writable without opening it. Both checks turn the path into bytes and follow its links first, so
 * they judge the file a link leads to. Their answers can be outdated by the next call.
 */
#include "fileaccess.h"

#include "pathbytes.h"
#include "pathresolve.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileError withPath(const char *message, const QString &path, const std::string &reason = {})
{
    return FileError((QLatin1String(message) + DisplayPath(path)).toStdString(), reason);
}

} // namespace

FileError OpenError(const QString &path, const std::string &reason)
{
    return withPath("Cannot open file ", path, reason);
}

FileError CreateError(const QString &path)
{
    return withPath("Cannot create file ", path);
}

FileError NoMemoryToOpen(const QString &path)
{
    return withPath("Not enough memory to open file ", path, "not enough memory");
}

FileError NoMemoryToSave(const QString &path)
{
    return withPath("Not enough memory to save file ", path);
}

FileChangedError::FileChangedError(const QString &path, const FileStamp &found)
    : FileError(withPath("Cannot save file ", path).what() + std::string(": it was changed on disk since it was opened")),
      found_(found)
{
}

// A link that leads nowhere yet names a missing file: saving makes the file
// it leads to.
bool IsAbsent(const QString &path)
{
    const std::optional<QByteArray> bytes = BytesOfPath(path);
    const std::optional<Target> target = bytes ? FollowLinks(*bytes) : std::nullopt;
    // A path that cannot be turned into bytes or followed to its end does not count as absent.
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
    // AT_EACCESS asks with the effective ids, which open uses too; the folder's write permission
    // plays no part here.
    if (target->status)
        return faccessat(AT_FDCWD, target->path.constData(), W_OK, AT_EACCESS) == 0;
    // Making a new entry takes both write and search permission on the folder.
    return faccessat(AT_FDCWD, FolderOf(target->path).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}
