// SPDX-License-Identifier: GPL-3.0-or-later
#include "contentchecksum.h"

#include <QtEndian>

#include <algorithm>

#include <cstring>

namespace {

// Hashes bytes that arrive in pieces of any size. add() counts them, mixes each full 32-byte
// stripe into four running lanes and holds back the rest; value() merges the lanes, takes in that
// rest and scrambles the sum. value() changes no state, so more may be added after it.
constexpr quint64 prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 prime3 = 0x165667B19E3779F9ULL;
constexpr quint64 prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 prime5 = 0x27D4EB2F165667C5ULL;

quint64 rotated(quint64 value, int bits)
{
    // bits must lie between 1 and 63, as shifting by 64 is undefined.
    return (value << bits) | (value >> (64 - bits));
}

quint64 mixed(quint64 lane, quint64 input)
{
    return rotated(lane + input * prime2, 31) * prime1;
}

quint64 merged(quint64 hash, quint64 lane)
{
    return (hash ^ mixed(0, lane)) * prime1 + prime4;
}

quint64 word(const unsigned char *bytes)
{
    return qFromLittleEndian<quint64>(bytes);
}

} // namespace

void ContentChecksum::add(QByteArrayView piece)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(piece.data());
    qsizetype left = piece.size();
    length += quint64(left);
    const auto stripe = [this](const unsigned char *at) {
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = mixed(lanes[lane], word(at + 8 * lane));
    };
    // Bytes held back go first: with 20 pending, a piece of 50 gives 12 to fill the stripe, 32 go
    // in directly and 6 are held back.
    if (pendingSize > 0) {
        const qsizetype taken = std::min(left, stripeSize - pendingSize);
        std::memcpy(pending + pendingSize, bytes, size_t(taken));
        pendingSize += taken;
        bytes += taken;
        left -= taken;
        if (pendingSize < stripeSize)
            return;
        stripe(pending);
        pendingSize = 0;
    }
    for (; left >= stripeSize; left -= stripeSize, bytes += stripeSize)
        stripe(bytes);
    std::memcpy(pending, bytes, size_t(left));
    pendingSize = left;
}

quint64 ContentChecksum::value() const
{
    // The total length decides, not pendingSize: after 64 bytes nothing is pending, yet the lanes
    // hold the content.
    quint64 hash = length >= quint64(stripeSize)
                       ? rotated(lanes[0], 1) + rotated(lanes[1], 7) + rotated(lanes[2], 12) + rotated(lanes[3], 18)
                       : prime5;
    if (length >= quint64(stripeSize))
        for (const quint64 lane : lanes)
            hash = merged(hash, lane);
    hash += length;
    const unsigned char *at = pending;
    const unsigned char *end = pending + pendingSize;
    // At most 31 bytes are left here: 23, say, go in as two words of 8, one of 4 and three single
    // bytes.
    for (; end - at >= 8; at += 8)
        hash = rotated(hash ^ mixed(0, word(at)), 27) * prime1 + prime4;
    if (end - at >= 4) {
        hash = rotated(hash ^ quint64(qFromLittleEndian<quint32>(at)) * prime1, 23) * prime2 + prime3;
        at += 4;
    }
    for (; at < end; ++at)
        hash = rotated(hash ^ *at * prime5, 11) * prime1;
    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime3;
    return hash ^ (hash >> 32);
}
