#pragma once

// The files that a save makes of its own: the new content that is to take
// a file's place, and the crash copy of the old content that a save in place
// keeps until the new content is on disk. They are hidden files beside the
// file, or crash copies in the user's cache folder where the file's folder
// takes none:
//   beside it      .NAME.new-XXXXXX       .NAME.crash-copy-XXXXXX
//   cache folder   %PATH%OF%NAME.new-XXXXXX  %PATH%OF%NAME.crash-copy-XXXXXX
// where XXXXXX is unique. A name that would be too long for its file system
// keeps the start of NAME (the end of the path in the cache folder) and a
// hash of the whole in place of the rest. A save holds a lock on each of its
// files while it runs, so one that is not locked was left by a save that was
// interrupted; a crash copy is written as a new file and takes its name only
// once it is complete.

#include "descriptor.h"

#include <QByteArray>

#include <optional>
#include <sys/types.h>

// A file made under a name of its own in a folder, locked while it lives. It
// is removed when it goes out of scope, unless it took a file's place or is
// kept.
class TemporaryFile
{
public:
    // Made with `mode` as any new file is (less the umask, or as the folder's
    // default ACL says) under prefix and a unique suffix, or none when the
    // folder takes no new file.
    static std::optional<TemporaryFile> create(const QByteArray &folderPath, const QByteArray &prefix, mode_t mode);

    TemporaryFile(TemporaryFile &&other) noexcept;
    TemporaryFile &operator=(TemporaryFile &&other) noexcept;
    ~TemporaryFile();

    int descriptor() const { return file.get(); }
    void keep() { kept = true; }

    // Takes the place of `target` in the same folder, for good.
    bool replace(const QByteArray &target);
    // Takes another name of its own, prefix and a unique suffix, that
    // survives a crash.
    bool rename(const QByteArray &prefix);

private:
    TemporaryFile(Descriptor folder, QByteArray name, Descriptor file);

    Descriptor folder;
    QByteArray name;
    Descriptor file;
    bool kept = false;
};

// A new file beside `target` for its new content, or none.
std::optional<TemporaryFile> NewFileBeside(const QByteArray &target, mode_t mode);

// A complete copy of the old content of `file`, `size` bytes long, where it
// survives a crash: beside `target`, or else (a read-only folder, a full
// disk) in the user's cache folder. Copied through a buffer of
// CopyPieceSize bytes.
std::optional<TemporaryFile> MakeCrashCopy(int file, qint64 size, const QByteArray &target, char *buffer);

// Removes the new files and unfinished crash copies of `target` that no
// running save holds.
void RemoveStaleFiles(const QByteArray &target);
