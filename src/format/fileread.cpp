#include "fileaccess.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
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
    if (stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        fail();
    descriptor = Descriptor(open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!descriptor.valid() || fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        fail();
    stamp_ = stampOf(status);
}

void RegularFileReader::fail() const
{
    throw FileError(QStringLiteral("Cannot open file %1").arg(path).toStdString());
}

QByteArrayView RegularFileReader::read(char *buffer, qsizetype capacity)
{
    const qsizetype wanted = qsizetype(std::min<qint64>(capacity, stamp_.size - position));
    if (wanted == 0) {
        // The end as it was when opened: a file that has grown since would
        // be shown cut short.
        char probe;
        if (readAt(descriptor.get(), &probe, 1, position) != 0)
            fail();
        return {};
    }
    if (readAt(descriptor.get(), buffer, wanted, position) != wanted)
        fail();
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
