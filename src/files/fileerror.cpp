// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerror.h"

#include "filemessages.h"

// Builds FileError objects for callers to throw: the texts come from FileMessages, and only the
// two failures to open pass a reason, which openError may leave empty.
FileError openError(const QString &path, const QString &reason)
{
    return FileError(FileMessages::cannotOpenFile(path), reason);
}

FileError createError(const QString &path)
{
    return FileError(FileMessages::cannotCreateFile(path));
}

FileError noMemoryToOpen(const QString &path)
{
    return FileError(FileMessages::notEnoughMemoryToOpen(path), FileMessages::notEnoughMemory());
}

FileError noMemoryToSave(const QString &path)
{
    return FileError(FileMessages::notEnoughMemoryToSave(path));
}
