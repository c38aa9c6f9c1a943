// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File descriptors for the file layer: one owner that closes them, and the
// reads and writes that go on after a signal interrupts them.

#include <QByteArrayView>

#include <cerrno>
#include <utility>

// A file descriptor, closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : descriptor(descriptor) {}
    Descriptor(Descriptor &&other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(descriptor, other.descriptor);
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int get() const { return descriptor; }
    bool valid() const { return descriptor >= 0; }

private:
    int descriptor;
};

// Calls `call` again for as long as a signal interrupts it (EINTR).
template <typename Call>
auto retryOnInterrupt(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Reads at offset until `size` bytes are in, the end of the file or an
// error; gives how many came, or -1.
qsizetype readAt(int file, char *buffer, qsizetype size, qint64 offset);

// Writes all of bytes at offset; false when that fails.
bool writeAt(int file, QByteArrayView bytes, qint64 offset);

// The size of the buffer that copyContent takes.
constexpr qsizetype copyPieceSize = 1 << 20;

// Copies the first `size` bytes of one file over those of another, through
// a buffer of copyPieceSize bytes.
bool copyContent(int from, int to, qint64 size, char *buffer);
