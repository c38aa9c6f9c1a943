// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileattributes.h"

#include "filelog.h"

#include <QByteArrayList>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The whole mode: permissions, setuid, setgid and sticky bits.
mode_t modeOf(const struct stat &status)
{
    return status.st_mode & ALLPERMS;
}

// What a call that fills a buffer gives, when given no buffer it tells the
// size it needs (flistxattr, fgetxattr); none when it fails.
template <typename Read>
std::optional<QByteArray> readSized(const Read &read)
{
    for (;;) {
        const ssize_t needed = read(nullptr, 0);
        if (needed < 0)
            return std::nullopt;
        QByteArray bytes(needed, Qt::Uninitialized);
        const ssize_t length = read(bytes.data(), size_t(bytes.size()));
        if (length >= 0) {
            bytes.truncate(length);
            return bytes;
        }
        // ERANGE: it grew between the two calls.
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// None when they cannot be listed; empty on a file system without them.
std::optional<QByteArrayList> attributeNamesOf(int file)
{
    const std::optional<QByteArray> list = readSized([file](char *buffer, size_t size) { return flistxattr(file, buffer, size); });
    if (!list)
        return errno == ENOTSUP ? std::optional(QByteArrayList()) : std::nullopt;
    QByteArrayList names = list->split('\0');
    names.removeAll(QByteArray());
    return names;
}

// Gives the file exactly these attributes: a new file may have come with some
// of its own, such as the default ACL of its folder.
bool setFileAttributes(int file, const FileAttributes &attributes)
{
    for (const auto &[name, value] : attributes)
        if (fsetxattr(file, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    const std::optional<QByteArrayList> names = attributeNamesOf(file);
    if (!names)
        return false;
    for (const QByteArray &name : *names)
        if (attributes.count(name) == 0 && fremovexattr(file, name.constData()) != 0)
            return false;
    return true;
}

} // namespace

std::optional<FileAttributes> attributesOf(int file)
{
    const std::optional<QByteArrayList> names = attributeNamesOf(file);
    if (!names)
        return std::nullopt;
    FileAttributes attributes;
    for (const QByteArray &name : *names) {
        const std::optional<QByteArray> value = readSized(
            [file, &name](char *buffer, size_t size) { return fgetxattr(file, name.constData(), buffer, size); });
        if (!value)
            return std::nullopt;
        attributes[name] = *value;
    }
    return attributes;
}

// Changing the owner clears the setuid and setgid bits and file
// capabilities, so it comes first; chmod silently drops the setgid bit for a
// group that the saver is not in, so the result is checked.
bool carryOver(const OriginalFile &original, int file)
{
    const struct stat &old = original.status;
    if (!original.attributes || fchown(file, old.st_uid, old.st_gid) != 0 || !setFileAttributes(file, *original.attributes) ||
        fchmod(file, modeOf(old)) != 0)
        return false;
    struct stat now;
    return fstat(file, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid && modeOf(now) == modeOf(old);
}

// Writing clears the setuid and setgid bits unless root writes, and file
// capabilities whoever writes. The owner or root sets them again; for anyone
// else the file keeps what the kernel left, and the save goes on.
void putBackWhatWritingCleared(int file, const OriginalFile &original)
{
    if (original.attributes && attributesOf(file) != original.attributes &&
        !setFileAttributes(file, *original.attributes))
        qCInfo(fileLog) << "cannot set the extended attributes again" << std::strerror(errno);
    struct stat now;
    if (fstat(file, &now) == 0 && modeOf(now) != modeOf(original.status) && fchmod(file, modeOf(original.status)) != 0)
        qCInfo(fileLog) << "cannot set the mode again" << std::strerror(errno);
}
