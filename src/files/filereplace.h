// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replacing a file's content safely: by renaming a new file over it where
// that keeps everything the old one had, in place otherwise. Every save of a
// file holds an exclusive lock on it (filelock.h).

#include "filestatus.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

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
// lockWaitMilliseconds), "Stream write error" (a full disk, the process's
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
FileStamp replaceFileContent(const QString &path, const ContentSize &size,
                             const std::function<void(const ByteSink &)> &produce,
                             const std::optional<FileStamp> &replaced = std::nullopt);
FileStamp replaceFileContent(const QString &path, QByteArrayView content);
