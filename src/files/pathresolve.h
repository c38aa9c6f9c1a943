// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which file a path names, worked out as the file system does, on the
// path's bytes.

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The folder part and the name part of a path: what comes before and after
// its last "/".
QByteArray folderOf(const QByteArray &path);
QByteArray nameOf(const QByteArray &path);

// A path made absolute against the working folder: as the shell names that
// folder ($PWD), when that is the folder the program is in, otherwise as
// the system names it.
QByteArray absolutePath(const QByteArray &path);

// An absolute path without "." and ".." parts, resolved as the file system
// resolves them: ".." after a symbolic link to a folder is the parent of the
// link's target, not the folder that holds the link. From a part that cannot
// be looked up (a missing or unsearchable folder, a file taken as a folder)
// the path is kept as it is, since the file system fails there too.
QByteArray withoutDots(const QByteArray &absolutePath);

// The same on a path held as text (pathbytes.h): absolute, without "." and
// ".." parts; a path that holds no bytes comes back as it is.
QString resolvedPath(const QString &path);

// The file that a path names once every link is followed: its path, which
// ends in no link, and its status, none when there is no such file yet.
struct Target
{
    QByteArray path;
    std::optional<struct stat> status;
};

// None when the path cannot be followed to its end: a link loop, a folder
// that cannot be searched.
std::optional<Target> followLinks(QByteArray path);

// The path with every link in its folder part resolved and its name kept;
// made absolute as it is where the folder cannot be resolved.
QByteArray canonicalFolderPath(const QByteArray &path);
