// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a file keeps when its content is replaced by a new file: owner, group,
// the whole mode and the extended attributes (user.*, ACLs, security.*).

#include <QByteArray>

#include <map>
#include <optional>
#include <sys/stat.h>

using FileAttributes = std::map<QByteArray, QByteArray>;

struct OriginalFile
{
    struct stat status;
    // None when one of them cannot be read: not every user may read
    // security.* attributes, for one.
    std::optional<FileAttributes> attributes;
};

// The extended attributes of an open file, or none as above.
std::optional<FileAttributes> attributesOf(int file);

// Gives a new file the original's owner, group, whole mode and extended
// attributes, and tells whether it has them all now.
bool carryOver(const OriginalFile &original, int file);

// After room was reserved in the original itself or it was written: sets
// again what that cleared, where the saver may.
void putBackWhatWritingCleared(int file, const OriginalFile &original);
