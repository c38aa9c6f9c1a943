// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files that a save makes of its own: the new content that is to take
// a file's place, and the crash copy of the old content that a save in place
// keeps until the new content is on disk, with a note that tells which file
// it is a copy of and what that file is to hold once the save is done. They
// are hidden files beside the file, or crash copies in the user's cache
// folder where the file's folder takes none:
//   beside it      .NAME.new-XXXXXX  .NAME.crash-copy-XXXXXX  .NAME.crash-note-XXXXXX
//   cache folder   HASH~%PATH%OF%NAME.new-XXXXXX  ...crash-copy-XXXXXX  ...crash-note-XXXXXX
// where XXXXXX is unique (a copy and its note share it) and HASH stands for
// the path's bytes, so that no two paths share a name. A name that would be
// too long for its file system keeps the start of NAME (the end of the path
// in the cache folder) and, beside the file, a hash of the whole in place
// of the rest. A save holds a lock on each of its files while it runs, so
// one that is not locked was left by a save that was interrupted; a crash
// copy is written as a new file and takes its name only once it is complete.

#include "descriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>

// A file made under a name of its own in a folder, locked while it lives. It
// is removed when it goes out of scope, unless it took a file's place or is
// kept.
class TemporaryFile
{
public:
    // Made with `mode` as any new file is (less the umask, or as the folder's
    // default ACL says) under prefix and a unique suffix, or none when the
    // folder takes no new file (errno tells why).
    static std::optional<TemporaryFile> create(const QByteArray &folderPath, const QByteArray &prefix, mode_t mode);

    TemporaryFile(TemporaryFile &&other) noexcept;
    TemporaryFile &operator=(TemporaryFile &&other) noexcept;
    ~TemporaryFile();

    int descriptor() const { return file.get(); }
    const QByteArray &name() const { return name_; }
    void keep() { kept = true; }

    // Takes the place of `target` in the same folder, for good.
    bool replace(const QByteArray &target);
    // Takes another name of its own, prefix and a unique suffix, that
    // survives a crash.
    bool rename(const QByteArray &prefix);
    // Takes the name `target` in the same folder, which it replaces, and is
    // removed under it unless kept.
    bool takeName(const QByteArray &target);

private:
    TemporaryFile(Descriptor folder, QByteArray name, Descriptor file);

    Descriptor folder;
    QByteArray name_;
    Descriptor file;
    bool kept = false;
};

// A new file beside `target` for its new content, or none.
std::optional<TemporaryFile> newFileBeside(const QByteArray &target, mode_t mode);

// The crash copy of a save in place and its note, both removed when it goes
// out of scope (the copy first) unless kept.
class CrashCopyFiles
{
public:
    // The copy and its note in `folder`, whose names begin with `stem`; the
    // note holds `noteText` so far.
    CrashCopyFiles(QByteArray folder, QByteArray stem, QByteArray noteText, TemporaryFile note, TemporaryFile copy)
        : folder(std::move(folder)), stem(std::move(stem)), noteText(std::move(noteText)), note(std::move(note)),
          copy(std::move(copy))
    {
    }

    int descriptor() const { return copy.descriptor(); }
    void keep()
    {
        copy.keep();
        note.keep();
    }
    // Notes the checksum (contentchecksum.h) of the new content once it is
    // written, so that a copy whose save then completed is told from one
    // still needed. Where the note cannot be written, the copy is offered as
    // still needed.
    void noteNewContent(quint64 checksum);

private:
    QByteArray folder;
    QByteArray stem;
    QByteArray noteText;
    // Declared before the copy, so that the copy goes first.
    TemporaryFile note;
    TemporaryFile copy;
};

// Why no crash copy could be made: the error in each place that was tried.
struct NoCrashCopy
{
    int besideError = 0;
    QByteArray cacheFolder;
    int cacheError = 0;

    // Whether a place lacked room (or the process passed its file size
    // limit) rather than taking no new file.
    bool noRoom() const;
};

// A complete copy of the old content of `file`, whose status is `status`,
// where it survives a crash: beside `target`, or else (a read-only folder,
// a full disk) in the user's cache folder, owned by the saver with mode
// 0600. Its note names the file and the size of its new content. Copied
// through a buffer of copyPieceSize bytes. None, and why, when neither place
// takes it.
std::optional<CrashCopyFiles> makeCrashCopy(int file, const struct stat &status, qint64 newSize,
                                            const QByteArray &target, char *buffer, NoCrashCopy &failure);

// Removes the new files, unfinished crash copies and notes without a copy
// of `target` that no running save holds.
void removeStaleFiles(const QByteArray &target);

// A copy of a file's old content that a save in place left when it was
// interrupted (see the top of this file for where and under which name).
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
std::optional<CrashCopy> findCrashCopy(const QString &path);

// Removes the copy and its note; tells whether the copy is gone.
bool removeCrashCopy(const CrashCopy &copy);
