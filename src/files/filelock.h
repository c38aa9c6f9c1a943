// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exclusive locks on open files (flock): every load and every save of a
// file holds one on it from its start to its end, so that no other load or
// save of that file, in this program or another, runs meanwhile. Where the
// file system keeps no such locks, loads and saves go on without them.

#include <QByteArray>

// How long a load or a save waits for another one to let go of the file.
constexpr int lockWaitMilliseconds = 2000;

enum class LockResult { Taken, Busy, Unsupported };

// Takes the lock at once, or tells that another holds it.
LockResult tryLock(int file);

// Takes the lock, waiting up to lockWaitMilliseconds for another holder;
// false when it was held all that time.
bool lockWaiting(int file);

// Whether the path (links followed, or not) still names the open file: a
// save that put a new file in the old one's place while this one waited for
// the old one's lock leaves the old file locked, and no longer at the path.
bool stillNamedBy(int file, const QByteArray &path, bool followLinks);
