// SPDX-License-Identifier: GPL-3.0-or-later
#include "filemessages.h"

#include "pathbytes.h"

#include <QCoreApplication>

namespace FileMessages {

// Looks up each text in the "FileError" translation context when called, so a translator installed
// later affects only later calls. Texts that name a file put its path, passed through displayPath,
// in place of %1; the others take no argument.
QString cannotOpenFile(const QString &path)
{
    return QCoreApplication::translate("FileError", "Cannot open file %1").arg(displayPath(path));
}

QString cannotCreateFile(const QString &path)
{
    return QCoreApplication::translate("FileError", "Cannot create file %1").arg(displayPath(path));
}

QString notEnoughMemoryToOpen(const QString &path)
{
    return QCoreApplication::translate("FileError", "Not enough memory to open file %1").arg(displayPath(path));
}

QString notEnoughMemoryToSave(const QString &path)
{
    return QCoreApplication::translate("FileError", "Not enough memory to save file %1").arg(displayPath(path));
}

// A whole message rather than a reason: writeError throws it alone, without the path.
QString streamWriteError()
{
    return QCoreApplication::translate("FileError", "Stream write error");
}

QString changedOnDiskSinceOpened(const QString &path)
{
    return QCoreApplication::translate("FileError", "Cannot save file %1: it was changed on disk since it was opened")
        .arg(displayPath(path));
}

QString notRegularFile()
{
    return QCoreApplication::translate("FileError", "not a regular file");
}

QString heldByAnotherTask()
{
    return QCoreApplication::translate("FileError", "another load or save held the file");
}

QString noPermissionToRead()
{
    return QCoreApplication::translate("FileError", "no permission to read the file");
}

QString fileDoesNotExist()
{
    return QCoreApplication::translate("FileError", "the file does not exist");
}

// Given when bytesOfPath yields nothing, so before any attempt to open the file.
QString nameHoldsNoBytes()
{
    return QCoreApplication::translate("FileError", "its name holds no file's bytes");
}

// Covers three cases in reading: fewer bytes than the size when opened, a byte found past that
// size, and ten tries that never held the file the path names.
QString changedWhileRead()
{
    return QCoreApplication::translate("FileError", "the file changed while it was read");
}

QString notEnoughMemory()
{
    return QCoreApplication::translate("FileError", "not enough memory");
}

} // namespace FileMessages
