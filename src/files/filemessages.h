// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The file layer's texts that the user reads, translated in the "FileError"
// context. Each path is as the user reads it (displayPath).
namespace FileMessages {

QString cannotOpenFile(const QString &path);
QString cannotCreateFile(const QString &path);
QString notEnoughMemoryToOpen(const QString &path);
QString notEnoughMemoryToSave(const QString &path);
QString streamWriteError();
QString changedOnDiskSinceOpened(const QString &path);

// Why a file could not be read, in a few words.
QString notRegularFile();
QString heldByAnotherTask();
QString noPermissionToRead();
QString fileDoesNotExist();
QString nameHoldsNoBytes();
QString changedWhileRead();
QString notEnoughMemory();

} // namespace FileMessages
