// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytefinder.h"

#include <cstdint>
#include <string.h>

namespace {

// Sixteen bytes compared at once; GCC and clang both build these vectors.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
constexpr qsizetype lanes = sizeof(Bytes16);

Bytes16 load(const char *p)
{
    Bytes16 bytes;
    std::memcpy(&bytes, p, lanes);
    return bytes;
}

Bytes16 splat(unsigned char byte)
{
    Bytes16 bytes;
    for (qsizetype lane = 0; lane < lanes; ++lane)
        bytes[lane] = byte;
    return bytes;
}

bool anyLane(Bytes16 bytes)
{
    quint64 halves[2];
    std::memcpy(halves, &bytes, lanes);
    return (halves[0] | halves[1]) != 0;
}

// What passes every byte that folds to `folded`, and few others: the bits
// in which those bytes differ from it are masked. Mostly a letter and its
// other case differ in the bit 0x20 alone (in Windows-1252 Š and š in 0x10,
// Ÿ and ÿ in 0x60); the few other bytes that pass are compared whole.
struct FoldedTest
{
    Bytes16 mask;
    Bytes16 value;
};

unsigned char maskOf(const CaseFolding &folding, unsigned char folded)
{
    unsigned char mask = 0;
    for (int byte = 0; byte < 256; ++byte)
        if (folding[byte] == folded)
            mask |= static_cast<unsigned char>(byte ^ folded);
    return mask;
}

FoldedTest foldedTest(unsigned char mask, char folded)
{
    return {splat(mask), splat(static_cast<unsigned char>(static_cast<unsigned char>(folded) | mask))};
}

} // namespace

ByteFinder::ByteFinder(QByteArray needle, const CaseFolding *folding) : needle(std::move(needle)), folding(folding)
{
    if (!folding)
        return;
    foldedNeedle = this->needle;
    for (char &byte : foldedNeedle)
        byte = char((*folding)[static_cast<unsigned char>(byte)]);
    if (foldedNeedle.isEmpty())
        return;
    firstMask = maskOf(*folding, static_cast<unsigned char>(foldedNeedle.front()));
    lastMask = maskOf(*folding, static_cast<unsigned char>(foldedNeedle.back()));
}

const char *ByteFinder::find(const char *begin, const char *end) const
{
    if (needle.isEmpty() || end - begin < needle.size())
        return nullptr;
    if (folding)
        return findFolded(begin, end);
    return static_cast<const char *>(memmem(begin, size_t(end - begin), needle.constData(), size_t(needle.size())));
}

bool ByteFinder::matchesFoldedAt(const char *p) const
{
    const CaseFolding &fold = *folding;
    for (qsizetype i = 0; i < foldedNeedle.size(); ++i)
        if (fold[static_cast<unsigned char>(p[i])] != static_cast<unsigned char>(foldedNeedle[i]))
            return false;
    return true;
}

// Each block of sixteen starting places is tested on the needle's first and
// last byte at once; only the few places that pass both are compared whole.
const char *ByteFinder::findFolded(const char *begin, const char *end) const
{
    const qsizetype last = foldedNeedle.size() - 1;
    const FoldedTest first = foldedTest(firstMask, foldedNeedle.front());
    const FoldedTest final = foldedTest(lastMask, foldedNeedle.back());
    const char *p = begin;
    for (; end - p >= last + lanes; p += lanes) {
        const auto candidates = Bytes16(((load(p) | first.mask) == first.value) &
                                        ((load(p + last) | final.mask) == final.value));
        if (!anyLane(candidates))
            continue;
        for (qsizetype lane = 0; lane < lanes; ++lane)
            if (candidates[lane] && matchesFoldedAt(p + lane))
                return p + lane;
    }
    for (; end - p > last; ++p)
        if (matchesFoldedAt(p))
            return p;
    return nullptr;
}

qsizetype ByteFinder::find(const SplitText &text, qsizetype from, qsizetype to) const
{
    const qsizetype length = needle.size();
    if (length == 0 || to - from < length)
        return -1;
    const qsizetype gap = text.gap();
    if (from < gap) {
        const char *before = text.beforeGap.data();
        if (const char *found = find(before + from, before + std::min(to, gap)))
            return found - before;
    }
    if (from < gap && to > gap && length > 1) {
        // Across the gap: the needle's length less one on either side of it.
        const qsizetype seamStart = std::max(from, gap - (length - 1));
        const QByteArray seam = text.bytes(seamStart, std::min(to, gap + (length - 1)));
        if (const char *found = find(seam.constData(), seam.constData() + seam.size()))
            return seamStart + (found - seam.constData());
    }
    const qsizetype afterFrom = std::max(from, gap);
    if (to - afterFrom < length)
        return -1;
    const char *after = text.afterGap.data();
    const char *found = find(after + (afterFrom - gap), after + (to - gap));
    return found ? gap + (found - after) : -1;
}
