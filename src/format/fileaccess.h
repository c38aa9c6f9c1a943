// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file layer: reading regular files, telling one version of a file from
// another, and replacing a file's content safely. POSIX calls throughout, on
// each path's exact bytes (pathbytes.h). Every load and every save of a file
// holds an exclusive lock on it (filelock.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "descriptor.h"

struct stat;

// A failure the user is told about: message() is the message as the user
// reads it (no closing full stop), and what() the same in UTF-8. Where it is
// known, reason() says in a few words why a file could not be read ("not a
// regular file"), for a window that tells why its file is not shown.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message, QString reason = {})
        : std::runtime_error(message.toStdString()), text(message), why(std::move(reason))
    {
    }
    const QString &message() const { return text; }
    const QString &reason() const { return why; }

private:
    QString text;
    QString why;
};

// "Cannot open file <path>" with the reason why, where it is known;
// "Cannot create file <path>"; "Not enough memory to open file <path>" and
// "... to save file <path>". Each with the path as the user reads it.
FileError OpenError(const QString &path, const QString &reason = {});
FileError CreateError(const QString &path);
FileError NoMemoryToOpen(const QString &path);
FileError NoMemoryToSave(const QString &path);

// What tells one version of a file from another: which file it is, its size
// and when it was last written.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// The stamp of the file that path names, links followed; an empty stamp when
// there is none.
FileStamp StampOf(const QString &path);
// The stamp of a file whose status was taken.
FileStamp StampOf(const struct stat &status);

// A save that was to replace one version of a file and found another once
// it held the file: another save or program changed it meanwhile. What()
// says so as the save's failure, for a caller that cannot ask whether to
// overwrite it: "Cannot save file <path>: it was changed on disk since it
// was opened".
class FileChangedError : public FileError
{
public:
    FileChangedError(const QString &path, const FileStamp &found);
    // The version on disk that the save found.
    const FileStamp &found() const { return found_; }

private:
    FileStamp found_;
};

// Whether no file has this name, so that one may be started under it: the
// name is missing from a folder that exists and can be searched. A file that
// cannot be looked at (its folder cannot be searched) is not missing.
bool IsAbsent(const QString &path);

// Whether the user may write the file (links followed), or make it, where
// there is none, in its folder.
bool MayWrite(const QString &path);

// Receives the new content of a file, piece after piece.
using ByteSink = std::function<void(QByteArrayView piece)>;

// How long a new content is: known before it is produced, or measured only
// where writing it in place needs room reserved for it first. Renaming a
// new file over the old one takes the content as it comes, in one pass.
class ContentSize
{
public:
    ContentSize(qint64 size) : size(size) {}
    static ContentSize measuredIfNeeded(std::function<qint64()> measure) { return ContentSize(std::move(measure)); }

    bool isKnown() const { return size.has_value(); }
    // Measures on the first call.
    qint64 value() const
    {
        if (!size)
            size = measure();
        return *size;
    }

private:
    explicit ContentSize(std::function<qint64()> measure) : measure(std::move(measure)) {}

    mutable std::optional<qint64> size;
    std::function<qint64()> measure;
};

// Replaces the content of the file at path with the `size` bytes that
// `produce` hands to its sink, in order. Whatever fails, the old file keeps
// its content, its other names and its owner, mode and attributes: where
// renaming a new file over it keeps all of them, the content is written to a
// new file that replaces it; otherwise it is written in place, with room
// reserved first and a crash copy of the old content kept until the new one
// is on disk (sidefiles.h). A link is followed and stays a link. Only
// regular files are replaced. Fails with "Cannot create file <path>" (also
// when another load or save of the file holds it longer than
// LockWaitMilliseconds), "Stream write error" (a full disk, the process's
// file size limit: SIGXFSZ is ignored from the first save on, or a content
// of a known size that produce hands over more or fewer bytes of), "Cannot
// save file <path>: no place for a crash copy ..." (neither the file's
// folder nor the cache folder takes one, each with why) or "Not enough
// memory to save file <path>". Gives the stamp of the file as written, taken while the save
// still holds it.
//
// Where `replaced` is given, the save replaces only that version of the
// file (an empty stamp: no file), looked at once the save holds the file:
// an existing file with another stamp fails with FileChangedError before
// anything is written. A file that is gone by then is made again.
FileStamp ReplaceFileContent(const QString &path, const ContentSize &size,
                             const std::function<void(const ByteSink &)> &produce,
                             const std::optional<FileStamp> &replaced = std::nullopt);
FileStamp ReplaceFileContent(const QString &path, QByteArrayView content);

// A regular file opened for reading, read piece after piece up to the size
// that it had when opened, and locked while it is open. Anything else
// (missing, a folder, a FIFO, a device) fails at once, without blocking,
// with "Cannot open file <path>", as does a read that fails, a file that
// grows or shrinks while it is read, or one that another load or save holds
// longer than LockWaitMilliseconds. Opening removes the new files and
// unfinished crash copies that interrupted saves of the file left
// (sidefiles.h).
class RegularFileReader
{
public:
    explicit RegularFileReader(const QString &path);

    qint64 size() const { return stamp_.size; }
    FileStamp stamp() const { return stamp_; }

    // The next piece of at most `capacity` bytes, read into buffer; empty at
    // the end of the file.
    QByteArrayView read(char *buffer, qsizetype capacity);
    // Starts again from the first byte.
    void rewind();

private:
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void failWithErrno() const;

    QString path;
    Descriptor descriptor;
    FileStamp stamp_;
    qint64 position = 0;
};

// The whole content of a regular file; fails as RegularFileReader does, or
// with "Not enough memory to open file <path>".
QByteArray ReadWholeFile(const QString &path);

// A copy of a file's old content that a save in place left when it was
// interrupted (see sidefiles.h for where and under which name).
struct CrashCopy
{
    QString path;
    qint64 modifiedNs = 0;
};

// The newest crash copy of the file at path (links followed) that no save
// under way is making, if any: a copy of that very file, made by a save
// through any of its names, that is the user's own as a save makes it
// (mode 0600, one name); others are ignored and logged. A copy whose save
// completed, the file holding the whole new content that the copy's note
// tells of, is removed, and logged, instead.
std::optional<CrashCopy> FindCrashCopy(const QString &path);

// Removes the copy and its note; tells whether the copy is gone.
bool RemoveCrashCopy(const CrashCopy &copy);
