#include "fileaccess.h"

#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

const char notRegularReason[] = "not a regular file";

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

} // namespace

FileStamp StampOf(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return stampOf(status);
}

// The type is checked before the file is opened, and opening cannot block:
// opening a FIFO for reading waits for a writer, and reading a device need
// never end.
RegularFileReader::RegularFileReader(const QString &path) : path(path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (stat(name.constData(), &status) != 0)
        failWithErrno();
    if (!S_ISREG(status.st_mode))
        fail(notRegularReason);
    descriptor = Descriptor(open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!descriptor.valid() || fstat(descriptor.get(), &status) != 0)
        failWithErrno();
    if (!S_ISREG(status.st_mode))
        fail(notRegularReason);
    stamp_ = stampOf(status);
}

void RegularFileReader::fail(const std::string &reason) const
{
    throw FileError(QStringLiteral("Cannot open file %1").arg(path).toStdString(), reason);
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
    QByteArray content(reader.size(), Qt::Uninitialized);
    reader.read(content.data(), content.size());
    reader.read(nullptr, 0);
    return content;
}
