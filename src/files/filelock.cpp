// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelock.h"

#include "descriptor.h"

#include <chrono>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

// Takes flock locks without blocking, builds a bounded wait from repeated tries, and compares
// inodes to tell whether a path still leads to the open file.
LockResult tryLock(int file)
{
    if (retryOnInterrupt([file] { return flock(file, LOCK_EX | LOCK_NB); }) == 0)
        return LockResult::Taken;
    return errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Unsupported;
}

bool lockWaiting(int file)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(lockWaitMilliseconds);
    for (;;) {
        const LockResult result = tryLock(file);
        // Unsupported counts as success too: the caller goes on without a lock.
        if (result != LockResult::Busy)
            return true;
        // Checked after a try, so even an expired wait has tried once.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool stillNamedBy(int file, const QByteArray &path, bool followLinks)
{
    struct stat open, named;
    if (fstat(file, &open) != 0)
        return false;
    const int result = followLinks ? stat(path.constData(), &named) : lstat(path.constData(), &named);
    // Inode numbers are unique only within one device, so both must match.
    return result == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
