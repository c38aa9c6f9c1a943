// SPDX-License-Identifier: GPL-3.0-or-later
#include "descriptor.h"

#include <algorithm>
#include <unistd.h>

// Closes owned descriptors and moves bytes at explicit offsets, going on after short reads and
// writes. pread and pwrite leave the file's own position alone; copyContent() joins readAt() and
// writeAt(), one piece at a time.
Descriptor::~Descriptor()
{
    if (descriptor >= 0)
        close(descriptor);
}

qsizetype readAt(int file, char *buffer, qsizetype size, qint64 offset)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t count =
            retryOnInterrupt([&] { return pread(file, buffer + done, size_t(size - done), off_t(offset + done)); });
        if (count < 0)
            return -1;
        // At the end of the file the count returned is below size.
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

bool writeAt(int file, QByteArrayView bytes, qint64 offset)
{
    while (!bytes.isEmpty()) {
        const ssize_t count =
            retryOnInterrupt([&] { return pwrite(file, bytes.data(), size_t(bytes.size()), off_t(offset)); });
        // Zero counts as failure too, or the loop might never end.
        if (count <= 0)
            return false;
        bytes = bytes.sliced(count);
        offset += count;
    }
    return true;
}

bool copyContent(int from, int to, qint64 size, char *buffer)
{
    for (qint64 offset = 0; offset < size;) {
        const qsizetype count = readAt(from, buffer, std::min<qint64>(copyPieceSize, size - offset), offset);
        // A source shorter than size fails here; pieces already written stay.
        if (count <= 0 || !writeAt(to, QByteArrayView(buffer, count), offset))
            return false;
        offset += count;
    }
    return true;
}
