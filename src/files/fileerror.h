// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The failures of the file layer that the user is told about.

#include <QString>

#include <stdexcept>
#include <utility>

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
FileError openError(const QString &path, const QString &reason = {});
FileError createError(const QString &path);
FileError noMemoryToOpen(const QString &path);
FileError noMemoryToSave(const QString &path);
