// SPDX-License-Identifier: GPL-3.0-or-later
#include "contentchecksum.h"

#include <QtEndian>

#include <algorithm>

#include <cstring>

namespace {

constexpr quint64 Prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 Prime3 = 0x165667B19E3779F9ULL;
constexpr quint64 Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 Prime5 = 0x27D4EB2F165667C5ULL;

quint64 rotated(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

quint64 mixed(quint64 lane, quint64 input)
{
    return rotated(lane + input * Prime2, 31) * Prime1;
}

quint64 merged(quint64 hash, quint64 lane)
{
    return (hash ^ mixed(0, lane)) * Prime1 + Prime4;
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
    if (pendingSize > 0) {
        const qsizetype taken = std::min(left, StripeSize - pendingSize);
        std::memcpy(pending + pendingSize, bytes, size_t(taken));
        pendingSize += taken;
        bytes += taken;
        left -= taken;
        if (pendingSize < StripeSize)
            return;
        stripe(pending);
        pendingSize = 0;
    }
    for (; left >= StripeSize; left -= StripeSize, bytes += StripeSize)
        stripe(bytes);
    std::memcpy(pending, bytes, size_t(left));
    pendingSize = left;
}

quint64 ContentChecksum::value() const
{
    quint64 hash = length >= quint64(StripeSize)
                       ? rotated(lanes[0], 1) + rotated(lanes[1], 7) + rotated(lanes[2], 12) + rotated(lanes[3], 18)
                       : Prime5;
    if (length >= quint64(StripeSize))
        for (const quint64 lane : lanes)
            hash = merged(hash, lane);
    hash += length;
    const unsigned char *at = pending;
    const unsigned char *end = pending + pendingSize;
    for (; end - at >= 8; at += 8)
        hash = rotated(hash ^ mixed(0, word(at)), 27) * Prime1 + Prime4;
    if (end - at >= 4) {
        hash = rotated(hash ^ quint64(qFromLittleEndian<quint32>(at)) * Prime1, 23) * Prime2 + Prime3;
        at += 4;
    }
    for (; at < end; ++at)
        hash = rotated(hash ^ *at * Prime5, 11) * Prime1;
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    return hash ^ (hash >> 32);
}
