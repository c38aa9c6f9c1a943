// SPDX-License-Identifier: GPL-3.0-or-later
#include "crashnotes.h"

#include "contentchecksum.h"
#include "descriptor.h"

#include <QByteArrayList>

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <vector>

// Tells whether a file already holds what an interrupted save meant to write. textOf() puts a note
// into lines of text and crashNoteFrom() reads them back; holdsNewContent() then opens the target,
// compares its identity through identityOf(), and its size, and only if both match reads it
// through for the checksum.
FileIdentity identityOf(const struct stat &status, int at, const char *path, int flags)
{
    FileIdentity identity{quint64(status.st_dev), quint64(status.st_ino), {}};
    struct statx made;
    // statx can succeed without giving a birth time, so the mask is checked too; born then stays
    // empty, and isOf() compares device and inode alone.
    if (statx(at, path, flags, STATX_BTIME, &made) == 0 && (made.stx_mask & STATX_BTIME))
        identity.born = QByteArray::number(qint64(made.stx_btime.tv_sec)) + '.' + QByteArray::number(made.stx_btime.tv_nsec);
    return identity;
}

QByteArray textOf(const CrashNote &note)
{
    QByteArray text = "file " + QByteArray::number(note.file.device) + ' ' + QByteArray::number(note.file.inode) + ' ' +
                      (note.file.born.isEmpty() ? QByteArray("-") : note.file.born) + "\nsize " +
                      QByteArray::number(note.newSize) + '\n';
    if (note.checksum)
        text += "checksum " + QByteArray::number(*note.checksum, 16) + '\n';
    return text;
}

std::optional<CrashNote> crashNoteFrom(const QByteArray &text)
{
    CrashNote note;
    bool named = false;
    // The text's final line break yields an empty last line, which matches no branch and is passed
    // over, as are lines with unknown words.
    for (const QByteArray &line : text.split('\n')) {
        const QByteArrayList words = line.split(' ');
        bool valid = true;
        if (words.size() == 4 && words[0] == "file") {
            bool inode = false;
            note.file = {words[1].toULongLong(&valid), words[2].toULongLong(&inode), words[3] == "-" ? QByteArray() : words[3]};
            // A bad inode does not end the loop but leaves named false, so that the result is
            // none.
            named = valid && inode;
        } else if (words.size() == 2 && words[0] == "size") {
            note.newSize = words[1].toLongLong(&valid);
        } else if (words.size() == 2 && words[0] == "checksum") {
            note.checksum = words[1].toULongLong(&valid, 16);
        }
        if (!valid)
            return std::nullopt;
    }
    return named ? std::optional<CrashNote>(note) : std::nullopt;
}

bool holdsNewContent(const QByteArray &target, const FileIdentity &identity, const CrashNote &note)
{
    if (!note.checksum)
        return false;
    // O_NONBLOCK keeps the open from waiting when the target is now a pipe.
    const Descriptor file(open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    // The checks use the open descriptor, so the file they pass is the one read below. A note
    // without a size line has newSize -1, which matches no file.
    if (!file.valid() || fstat(file.get(), &status) != 0 || !identityOf(status, file.get()).isOf(identity) ||
        status.st_size != note.newSize)
        return false;
    // Where there is no memory to tell, the copy is offered as still needed.
    std::vector<char> buffer;
    try {
        buffer.resize(copyPieceSize);
    } catch (const std::bad_alloc &) {
        return false;
    }
    ContentChecksum checksum;
    for (qint64 at = 0; at < note.newSize;) {
        const qsizetype count = readAt(file.get(), buffer.data(), qsizetype(std::min<qint64>(copyPieceSize, note.newSize - at)), at);
        // Zero means that the file ended before newSize, as when it was shortened after the size
        // check.
        if (count <= 0)
            return false;
        checksum.add(QByteArrayView(buffer.data(), count));
        at += count;
    }
    return checksum.value() == *note.checksum;
}
