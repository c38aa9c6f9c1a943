// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A checksum of a file's content that tells a whole save from one cut short:
// xxHash64 with seed 0, computed piece by piece as the content is written or
// read, whatever the pieces, at about the speed of copying it. It is no
// defence against anyone who chooses the content; what it checks is always
// the user's own.

#include <QByteArrayView>
#include <QtGlobal>

class ContentChecksum
{
public:
    void add(QByteArrayView piece);
    // The checksum of everything added so far.
    quint64 value() const;

private:
    static constexpr qsizetype stripeSize = 32;

    quint64 lanes[4] = {0x9E3779B185EBCA87ULL + 0xC2B2AE3D27D4EB4FULL, 0xC2B2AE3D27D4EB4FULL, 0,
                        0 - 0x9E3779B185EBCA87ULL};
    quint64 length = 0;
    // The start of a stripe that a piece ended in.
    unsigned char pending[stripeSize];
    qsizetype pendingSize = 0;
};
