// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileread.h"

#include "fileerror.h"
#include "filelock.h"
#include "filemessages.h"
#include "filestatus.h"
#include "pathbytes.h"
#include "pathresolve.h"
#include "sidefiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// Why a call failed with `error`, as a reason of FileError.
QString reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return FileMessages::noPermissionToRead();
    case ENOENT:
        return FileMessages::fileDoesNotExist();
    default:
        QString text = QString::fromLocal8Bit(std::strerror(error));
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return text;
    }
}

// The regular file at the path, opened and locked, or an invalid descriptor
// and the reason why. The type is checked before the file is opened, and
// opening cannot block: opening a FIFO for reading waits for a writer, and
// reading a device need never end. A save that renamed a new file into place
// while this waited for the lock leaves the old file locked: then the new
// one is opened.
Descriptor openLocked(const QByteArray &name, struct stat &status, QString &reason)
{
    const auto failing = [&reason](QString why) {
        reason = std::move(why);
        return Descriptor();
    };
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (stat(name.constData(), &status) != 0)
            return failing(reasonOf(errno));
        if (!S_ISREG(status.st_mode))
            return failing(FileMessages::notRegularFile());
        Descriptor file(open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.valid() || fstat(file.get(), &status) != 0)
            return failing(reasonOf(errno));
        if (!S_ISREG(status.st_mode))
            return failing(FileMessages::notRegularFile());
        if (!lockWaiting(file.get()))
            return failing(FileMessages::heldByAnotherTask());
        if (stillNamedBy(file.get(), name, true) && fstat(file.get(), &status) == 0)
            return file;
    }
    return failing(FileMessages::changedWhileRead());
}

} // namespace

RegularFileReader::RegularFileReader(const QString &path) : path(path)
{
    const std::optional<QByteArray> name = bytesOfPath(path);
    struct stat status;
    QString reason = FileMessages::nameHoldsNoBytes();
    if (!name || !(descriptor = openLocked(*name, status, reason)).valid())
        fail(reason);
    stamp_ = stampOf(status);
    if (const std::optional<Target> target = followLinks(*name))
        removeStaleFiles(target->path);
}

void RegularFileReader::fail(const QString &reason) const
{
    throw openError(path, reason);
}

void RegularFileReader::failChangedWhileRead() const
{
    fail(FileMessages::changedWhileRead());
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
            fail(FileMessages::changedWhileRead());
        return {};
    }
    const qsizetype count = readAt(descriptor.get(), buffer, wanted, position);
    if (count < 0)
        failWithErrno();
    if (count != wanted)
        fail(FileMessages::changedWhileRead());
    position += wanted;
    return QByteArrayView(buffer, wanted);
}

void RegularFileReader::rewind()
{
    position = 0;
}

QByteArray readWholeFile(const QString &path)
{
    RegularFileReader reader(path);
    QByteArray content;
    try {
        content.resize(reader.size());
    } catch (const std::bad_alloc &) {
        throw noMemoryToOpen(path);
    }
    reader.read(content.data(), content.size());
    reader.read(nullptr, 0);
    return content;
}
