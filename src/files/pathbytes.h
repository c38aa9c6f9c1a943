// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Paths exactly as the file system has them. A file name is any run of
// bytes, UTF-8 or not; a path is held in a QString that keeps every one of
// them: what is valid UTF-8 as its characters, and each other byte b as the
// lone surrogate U+DC00 + b, which no UTF-8 text gives. Every call of the
// file layer takes the path's bytes back out of it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

QString pathFromBytes(QByteArrayView bytes);

// None when the text holds what no path's bytes give: a 0 character, or a
// lone surrogate other than those above.
std::optional<QByteArray> bytesOfPath(QStringView path);

// The path as a user reads it, each byte that is not UTF-8 shown as U+FFFD.
QString displayPath(const QString &path);

// A path that a listing of folders gave, whose names it decoded as UTF-8
// and each byte that is not UTF-8 as U+FFFD, as toolkits' file dialogs do:
// the path that it names exactly, or none where a name with U+FFFD may stand
// for another than the one it spells (a folder holds a name that is not
// UTF-8 and reads the same, or cannot be listed to tell).
std::optional<QString> exactPathOfListed(const QString &listed);
