// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading regular files, POSIX calls on each path's exact bytes
// (pathbytes.h). Every load of a file holds an exclusive lock on it
// (filelock.h).

#include "descriptor.h"
#include "filestatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A regular file opened for reading, read piece after piece up to the size
// that it had when opened, and locked while it is open. Anything else
// (missing, a folder, a FIFO, a device) fails at once, without blocking,
// with "Cannot open file <path>", as does a read that fails, a file that
// grows or shrinks while it is read, or one that another load or save holds
// longer than lockWaitMilliseconds. Opening removes the new files and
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
    // Fails as a read does, because the file changed while it was read.
    [[noreturn]] void failChangedWhileRead() const;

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
QByteArray readWholeFile(const QString &path);
