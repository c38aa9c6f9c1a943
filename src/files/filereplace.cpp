// SPDX-License-Identifier: GPL-3.0-or-later
#include "filereplace.h"

#include "contentchecksum.h"
#include "fileattributes.h"
#include "fileerror.h"
#include "filelog.h"
#include "filemessages.h"
#include "filelock.h"
#include "filestatus.h"
#include "pathbytes.h"
#include "pathresolve.h"
#include "sidefiles.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void writeError()
{
    throw FileError(FileMessages::streamWriteError());
}

// A write past the process's file size limit (ulimit -f) would end the
// program, with every window's unsaved text, in the middle of a save; with
// the signal ignored it fails with EFBIG as on a full disk.
void ignoreFileSizeSignal()
{
    static const bool ignored = [] {
        struct sigaction action = {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGXFSZ, &action, nullptr) == 0;
    }();
    static_cast<void>(ignored);
}

// ---------------------------------------------------------------------------
// Content

// Room for the bytes from `from` to `to`, so that a full disk fails before
// one byte is written. It is reserved past the end without growing the file,
// which a crash then leaves as it was. Where the file system cannot reserve,
// a full disk shows while writing instead.
bool reserve(int file, qint64 from, qint64 to)
{
    if (to <= from)
        return true;
    const int result = retryOnInterrupt([&] { return fallocate(file, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from)); });
    return result == 0 || errno == EOPNOTSUPP;
}

// Writes what produce hands over from the start of the file. Where its size
// is known, fails with "Stream write error" when that is not `size` bytes,
// before writing any byte past them.
void writeContent(int file, const ContentSize &size, const std::function<void(const ByteSink &)> &produce)
{
    const qint64 most = size.isKnown() ? size.value() : std::numeric_limits<qint64>::max();
    qint64 written = 0;
    produce([&](QByteArrayView piece) {
        if (piece.size() > most - written || !writeAt(file, piece, written))
            writeError();
        written += piece.size();
    });
    if (size.isKnown() && written != most)
        writeError();
}

// ---------------------------------------------------------------------------
// The two ways of replacing the content

// Writes the content into a new file, gives it what it keeps of the original
// (after writing, which clears the setuid and setgid bits and file
// capabilities) and renames it over the target. Room is reserved only for a
// content whose size is known: a full disk fails the new file alone.
void writeAndRename(TemporaryFile &file, const QByteArray &target, const OriginalFile *original,
                    const ContentSize &size, const std::function<void(const ByteSink &)> &produce)
{
    if (size.isKnown() && !reserve(file.descriptor(), 0, size.value()))
        writeError();
    writeContent(file.descriptor(), size, produce);
    if ((original && !carryOver(*original, file.descriptor())) || !file.replace(nameOf(target)))
        writeError();
    qCInfo(fileLog) << (original ? "saved by renaming a new file over" : "saved as a new file") << target;
}

// After a failed save in place: puts back the old content from the crash
// copy, if writing began, and the old size, which also frees room reserved
// past the old end. Reserving and writing also cleared the setuid and setgid
// bits and file capabilities and set the times, which go back too. Tells
// whether the old content is on disk again.
bool putBackOldFile(int file, const OriginalFile &original, const CrashCopyFiles *copy, char *buffer)
{
    const struct stat &old = original.status;
    const bool copiedBack = (!copy || copyContent(copy->descriptor(), file, old.st_size, buffer)) &&
                            ftruncate(file, old.st_size) == 0;
    putBackWhatWritingCleared(file, original);
    const struct timespec times[] = {old.st_atim, old.st_mtim};
    if (copiedBack)
        futimens(file, times);
    return copiedBack && fsync(file) == 0;
}

// Why an error stopped a crash copy, in words.
QString inWords(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// A full disk fails as writing fails there; a folder that takes no copy at
// all is named, with why.
[[noreturn]] void noCrashCopyError(const QString &path, const NoCrashCopy &failure)
{
    if (failure.noRoom())
        writeError();
    const QString message = QCoreApplication::translate(
        "FileError",
        "Cannot save file %1: no place for a crash copy of its old content: its folder takes no new file (%2), "
        "nor does the cache folder %3 (%4)");
    throw FileError(message
                        .arg(displayPath(path), inWords(failure.besideError),
                             displayPath(pathFromBytes(failure.cacheFolder)), inWords(failure.cacheError)));
}

// Writes over the file itself, which keeps its inode and with it its other
// names, owner, mode and attributes. Room for a longer content is reserved
// and a crash copy of the old content made before the first byte changes; a
// failure puts the old file back, and the copy is kept only if that fails.
// The copy's note is told the checksum of the new content once all of it is
// written, before the file is cut to its new size and synced: a copy that a
// save stopped after that leaves is then known for one whose save completed
// wherever the file holds just the new content.
void writeInPlace(int file, const QString &path, const QByteArray &target, const OriginalFile &original,
                  const ContentSize &size, const std::function<void(const ByteSink &)> &produce)
{
    const qint64 oldSize = original.status.st_size;
    // Allocated before the first byte changes, so that putting the old
    // content back cannot run out of memory.
    std::vector<char> buffer(copyPieceSize);
    std::optional<CrashCopyFiles> copy;
    NoCrashCopy failure;
    const bool reserved = reserve(file, oldSize, size.value());
    if (reserved)
        copy = makeCrashCopy(file, original.status, size.value(), target, buffer.data(), failure);
    if (!copy) {
        putBackOldFile(file, original, nullptr, buffer.data());
        if (!reserved)
            writeError();
        if ((fcntl(file, F_GETFL) & O_ACCMODE) == O_WRONLY)
            throw FileError(QCoreApplication::translate("FileError",
                                                        "Cannot save file %1: its old content cannot be read for a crash copy")
                                .arg(displayPath(path)));
        noCrashCopyError(path, failure);
    }
    try {
        ContentChecksum checksum;
        writeContent(file, size, [&](const ByteSink &sink) {
            produce([&](QByteArrayView piece) {
                checksum.add(piece);
                sink(piece);
            });
        });
        copy->noteNewContent(checksum.value());
        if (ftruncate(file, off_t(size.value())) != 0)
            writeError();
        putBackWhatWritingCleared(file, original);
        if (fsync(file) != 0)
            writeError();
        qCInfo(fileLog) << "saved in place" << target;
    } catch (...) {
        const bool putBack = putBackOldFile(file, original, &*copy, buffer.data());
        if (!putBack)
            copy->keep();
        qCInfo(fileLog) << "the save in place failed;"
                        << (putBack ? "the old content is back in" : "the crash copy is kept for") << target;
        throw;
    }
}

// A new file beside the original that can take its place with everything but
// the content kept, or none when the content must be written in place: the
// file has other names, which a rename would leave with the old content, the
// folder takes no new file, or the new file cannot be given the original's
// owner, group, mode or an extended attribute.
std::optional<TemporaryFile> replacementFor(const QByteArray &target, const OriginalFile &original)
{
    if (original.status.st_nlink != 1)
        return std::nullopt;
    std::optional<TemporaryFile> file = newFileBeside(target, 0600);
    if (file && !carryOver(original, file->descriptor()))
        return std::nullopt;
    return file;
}

// ---------------------------------------------------------------------------
// Which file is written

// The target opened for writing, if the saver may write it and it is still
// the file that was looked at: neither a link nor a FIFO that took its place
// since (the open would follow the one and could wait on the other). It is
// opened for reading too where the saver may, for a crash copy.
Descriptor openForWriting(const Target &target)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor file(open(target.path.constData(), O_RDWR | flags));
    if (!file.valid() && errno == EACCES)
        file = Descriptor(open(target.path.constData(), O_WRONLY | flags));
    struct stat status;
    if (!file.valid() || fstat(file.get(), &status) != 0 || status.st_dev != target.status->st_dev ||
        status.st_ino != target.status->st_ino)
        return Descriptor();
    return file;
}

// The stamp of an open file; empty in the unlikely case that it cannot be
// told.
FileStamp stampOfOpen(int file)
{
    struct stat status;
    return fstat(file, &status) == 0 ? stampOf(status) : FileStamp();
}

// The file is locked for the whole save, and its status is taken once the
// lock is held: a save that held it before may have changed it.
FileStamp replaceExisting(const Descriptor &file, const QString &path, const Target &target, const ContentSize &size,
                          const std::function<void(const ByteSink &)> &produce)
{
    struct stat status;
    if (fstat(file.get(), &status) != 0)
        writeError();
    const OriginalFile original{status, attributesOf(file.get())};
    removeStaleFiles(target.path);
    if (std::optional<TemporaryFile> replacement = replacementFor(target.path, original)) {
        writeAndRename(*replacement, target.path, &original, size, produce);
        return stampOfOpen(replacement->descriptor());
    }
    writeInPlace(file.get(), path, target.path, original, size, produce);
    return stampOfOpen(file.get());
}

FileStamp createNew(const QString &path, const QByteArray &target, const ContentSize &size,
                    const std::function<void(const ByteSink &)> &produce)
{
    removeStaleFiles(target);
    std::optional<TemporaryFile> file = newFileBeside(target, 0666);
    if (!file)
        throw createError(path);
    writeAndRename(*file, target, nullptr, size, produce);
    return stampOfOpen(file->descriptor());
}

// A save that renamed a new file over the target while this one waited for
// the old file's lock leaves the old file locked and no longer at the path:
// then the path is followed again to the new one. Which version of the file
// is there is known only once it is held.
FileStamp replaceHoldingTheFile(const QString &path, const QByteArray &bytes, const ContentSize &size,
                                const std::function<void(const ByteSink &)> &produce,
                                const std::optional<FileStamp> &replaced)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::optional<Target> target = followLinks(bytes);
        if (!target || (target->status && !S_ISREG(target->status->st_mode)))
            break;
        if (!target->status)
            return createNew(path, target->path, size, produce);
        const Descriptor file = openForWriting(*target);
        if (!file.valid() || !lockWaiting(file.get()))
            break;
        if (!stillNamedBy(file.get(), target->path, false))
            continue;
        if (const FileStamp found = stampOfOpen(file.get()); replaced && found != *replaced)
            throw FileChangedError(path, found);
        return replaceExisting(file, path, *target, size, produce);
    }
    throw createError(path);
}

} // namespace

FileStamp replaceFileContent(const QString &path, const ContentSize &size,
                             const std::function<void(const ByteSink &)> &produce,
                             const std::optional<FileStamp> &replaced)
{
    ignoreFileSizeSignal();
    const std::optional<QByteArray> bytes = bytesOfPath(path);
    if (!bytes)
        throw createError(path);
    try {
        return replaceHoldingTheFile(path, *bytes, size, produce, replaced);
    } catch (const std::bad_alloc &) {
        throw noMemoryToSave(path);
    }
}

FileStamp replaceFileContent(const QString &path, QByteArrayView content)
{
    return replaceFileContent(path, qint64(content.size()), [content](const ByteSink &sink) { sink(content); });
}
