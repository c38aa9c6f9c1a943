// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerror.h"

#include "filemessages.h"

FileError OpenError(const QString &path, const QString &reason)
{
    return FileError(FileMessages::cannotOpenFile(path), reason);
}

FileError CreateError(const QString &path)
{
    return FileError(FileMessages::cannotCreateFile(path));
}

FileError NoMemoryToOpen(const QString &path)
{
    return FileError(FileMessages::notEnoughMemoryToOpen(path), FileMessages::notEnoughMemory());
}

FileError NoMemoryToSave(const QString &path)
{
    return FileError(FileMessages::notEnoughMemoryToSave(path));
}
