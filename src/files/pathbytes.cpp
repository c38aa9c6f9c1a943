// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathbytes.h"

#include "utf8char.h"

#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Converts a path's bytes to text and back without loss, and checks listed names whose odd bytes
// were already lost. pathFromBytes stores a byte b that is not valid UTF-8 as 0xDC00 + b, so 0xE9
// becomes 0xDCE9, and bytesOfPath subtracts the same constant. exactPathOfListed reads a folder
// only for a name with U+FFFD in it, through namesExactly.
constexpr char16_t escapedBytes = 0xDC00;

// The length of the valid UTF-8 sequence at the start of bytes, or 0.
qsizetype utf8SequenceAt(QByteArrayView bytes)
{
    const auto *start = reinterpret_cast<const unsigned char *>(bytes.data());
    const EncodedCharacter character = utf8CharAt(start, start + bytes.size());
    return character.valid ? character.length : 0;
}

// Bytes below 0x80 are valid UTF-8 on their own and are never escaped, so 0xDC41 is no escape and
// bytesOfPath refuses it.
bool isEscapedByte(char16_t unit)
{
    return unit >= escapedBytes + 0x80 && unit <= escapedBytes + 0xFF;
}

// Whether the name that a listing shows as `shown` is the one it spells:
// the folder holds no entry that reads so, or exactly one, spelled so.
bool namesExactly(const QByteArray &folder, const QString &shown)
{
    const int folderDescriptor = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return false;
    // From here the listing owns the descriptor and closedir closes it; only on failure is it
    // still to be closed by hand.
    DIR *listing = fdopendir(folderDescriptor);
    if (!listing) {
        close(folderDescriptor);
        return false;
    }
    const QByteArray spelled = shown.toUtf8();
    int readingSo = 0;
    bool spelledSo = false;
    while (const dirent *entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        // Different names can decode alike: "a" with byte 0xFE and "a" with byte 0xFF both read
        // "a" and U+FFFD, which makes the count 2.
        if (QString::fromUtf8(name) != shown)
            continue;
        ++readingSo;
        spelledSo = spelledSo || name == spelled;
    }
    closedir(listing);
    return readingSo == 0 || (readingSo == 1 && spelledSo);
}

} // namespace

QString pathFromBytes(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        const qsizetype length = utf8SequenceAt(bytes);
        if (length == 0) {
            path.append(QChar(char16_t(escapedBytes + static_cast<unsigned char>(bytes[0]))));
            // Only one byte is dropped, since the next may start a valid sequence: FF 41 gives
            // U+DCFF, then "A".
            bytes = bytes.sliced(1);
        } else {
            path.append(QString::fromUtf8(bytes.first(length)));
            bytes = bytes.sliced(length);
        }
    }
    return path;
}

std::optional<QByteArray> bytesOfPath(QStringView path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype at = 0; at < path.size();) {
        const char16_t unit = path[at].unicode();
        if (unit == 0)
            return std::nullopt;
        // Escapes are low surrogates themselves, so they must be taken before the test that
        // refuses lone ones.
        if (isEscapedByte(unit)) {
            bytes.append(char(unit - escapedBytes));
            ++at;
            continue;
        }
        const bool pair = QChar::isHighSurrogate(unit) && at + 1 < path.size() && path[at + 1].isLowSurrogate();
        if (QChar::isSurrogate(unit) && !pair)
            return std::nullopt;
        const qsizetype length = pair ? 2 : 1;
        bytes.append(path.sliced(at, length).toUtf8());
        // A pair is stepped over whole, because its second half can look like an escape: U+1F480
        // is D83D DC80.
        at += length;
    }
    return bytes;
}

QString displayPath(const QString &path)
{
    QString shown = path;
    for (QChar &character : shown)
        if (isEscapedByte(character.unicode()))
            character = QChar::ReplacementCharacter;
    return shown;
}

// Each name is checked in the folder before it, as the listing saw it;
// names without U+FFFD are as they were on disk.
std::optional<QString> exactPathOfListed(const QString &listed)
{
    const std::optional<QByteArray> bytes = bytesOfPath(listed);
    if (!bytes)
        return std::nullopt;
    QByteArray folder = listed.startsWith(QLatin1Char('/')) ? QByteArray("/") : QByteArray(".");
    for (const QString &name : listed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name.contains(QChar::ReplacementCharacter) && !namesExactly(folder, name))
            return std::nullopt;
        folder += (folder.endsWith('/') ? "" : "/") + name.toUtf8();
    }
    return pathFromBytes(*bytes);
}
