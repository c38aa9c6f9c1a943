#include "fileaccess.h"

#include "filelock.h"
#include "pathbytes.h"
#include "pathresolve.h"
#include "sidefiles.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char notRegularReason[] = "not a regular file";
const char heldReason[] = "another load or save held the file";

// Why a call failed with `error`, as a reason of FileError.
std::string reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "no permission to read the file";
    case ENOENT:
        return "the file does not exist";
    default:
        std::string text = std::strerror(error);
        if (!text.empty())
            text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
}

// The regular file at the path, opened and locked, or an invalid descriptor
// and the reason why. The type is checked before the file is opened, and
// opening cannot block: opening a FIFO for reading waits for a writer, and
// reading a device need never end. A save that renamed a new file into place
// while this waited for the lock leaves the old file locked: then the new
// one is opened.
Descriptor openLocked(const QByteArray &name, struct stat &status, std::string &reason)
{
    const auto failing = [&reason](std::string why) {
        reason = std::move(why);
        return Descriptor();
    };
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (stat(name.constData(), &status) != 0)
            return failing(reasonOf(errno));
        if (!S_ISREG(status.st_mode))
            return failing(notRegularReason);
        Descriptor file(open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.valid() || fstat(file.get(), &status) != 0)
            return failing(reasonOf(errno));
        if (!S_ISREG(status.st_mode))
            return failing(notRegularReason);
        if (!LockWaiting(file.get()))
            return failing(heldReason);
        if (StillNamedBy(file.get(), name, true) && fstat(file.get(), &status) == 0)
            return file;
    }
    return failing(changedWhileReadReason);
}

} // namespace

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

RegularFileReader::RegularFileReader(const QString &path) : path(path)
{
    const std::optional<QByteArray> name = BytesOfPath(path);
    struct stat status;
    std::string reason = "its name holds no file's bytes";
    if (!name || !(descriptor = openLocked(*name, status, reason)).valid())
        fail(reason);
    stamp_ = StampOf(status);
    if (const std::optional<Target> target = FollowLinks(*name))
        RemoveStaleFiles(target->path);
}

void RegularFileReader::fail(const std::string &reason) const
{
    throw OpenError(path, reason);
}

void RegularFileReader::failWithErrno() const
{
    fail(reasonOf(errno));
}

QByteArrayView RegularFileReader::read(char *buffer, qsizetype capacity)
{
    const qsizetype wanted = qsizetype(std::min<qint64>(capacity, stamp_.size - position));
    if (wanted == 0) {
        // The end as it was when opened: a file that has grown since would
        // be shown cut short.
        char probe;
        const qsizetype beyond = readAt(descriptor.get(), &probe, 1, position);
        if (beyond < 0)
            failWithErrno();
        if (beyond > 0)
            fail(changedWhileReadReason);
        return {};
    }
    const qsizetype count = readAt(descriptor.get(), buffer, wanted, position);
    if (count < 0)
        failWithErrno();
    if (count != wanted)
        fail(changedWhileReadReason);
    position += wanted;
    return QByteArrayView(buffer, wanted);
}

void RegularFileReader::rewind()
{
    position = 0;
}

QByteArray ReadWholeFile(const QString &path)
{
    RegularFileReader reader(path);
    QByteArray content;
    try {
        content.resize(reader.size());
    } catch (const std::bad_alloc &) {
        throw NoMemoryToOpen(path);
    }
    reader.read(content.data(), content.size());
    reader.read(nullptr, 0);
    return content;
}
