// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding the next byte of a set in a long run of bytes that mostly holds
// none: sixteen bytes at a time with SSE2 (part of every x86-64), eight at a
// time elsewhere, so that the runs between the bytes that need work cost
// little more than copying them. Every scan of the codec's text goes
// through here. Internal to the codec.
//
// A set is a type with
//   static bool byte(unsigned char)   whether a byte is in the set,
//   static quint64 word(quint64)      nonzero when one of a word's bytes is,
//   static int vector(__m128i)        with SSE2: a bit for each byte that is.
// Building with BIOEDIT_PORTABLE_SCAN leaves SSE2 out, so that the word path
// can be tested where SSE2 is there.

#include <QtGlobal>

#include <cstring>

#if defined(__SSE2__) && !defined(BIOEDIT_PORTABLE_SCAN)
#define BIOEDIT_VECTOR_SCAN 1
#include <emmintrin.h>
#endif

namespace bytescan {

inline constexpr qsizetype wordSize = sizeof(quint64);
// The most that copyUntilStop stores past the bytes it copies.
inline constexpr qsizetype copySlack = 16;

namespace words {

inline constexpr quint64 eachByte = 0x0101010101010101;
inline constexpr quint64 highBits = 0x8080808080808080;

// Nonzero when a byte of the word is 0.
constexpr quint64 anyZero(quint64 word)
{
    return (word - eachByte) & ~word & highBits;
}

constexpr quint64 anyEqual(quint64 word, unsigned char value)
{
    return anyZero(word ^ (eachByte * value));
}

// Nonzero when a byte of the word is below `bound`, which is at most 128.
constexpr quint64 anyBelow(quint64 word, unsigned char bound)
{
    return (word - eachByte * bound) & ~word & highBits;
}

inline quint64 load(const unsigned char *p)
{
    quint64 word;
    std::memcpy(&word, p, wordSize);
    return word;
}

} // namespace words

#if BIOEDIT_VECTOR_SCAN
namespace vectors {

inline __m128i load(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline __m128i equal(__m128i bytes, char value)
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value));
}

} // namespace vectors
#endif

// The editor's text of a record file: "<", which may start an escape, and
// the line breaks.
struct EditorTextStops
{
    static bool byte(unsigned char c) { return c == '<' || c == '\r' || c == '\n'; }
    static quint64 word(quint64 w)
    {
        return words::anyEqual(w, '<') | words::anyEqual(w, '\r') | words::anyEqual(w, '\n');
    }
#if BIOEDIT_VECTOR_SCAN
    static int vector(__m128i v)
    {
        using namespace vectors;
        return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(equal(v, '<'), equal(v, '\r')), equal(v, '\n')));
    }
#endif
};

struct LineBreakStops
{
    static bool byte(unsigned char c) { return c == '\r' || c == '\n'; }
    static quint64 word(quint64 w) { return words::anyEqual(w, '\r') | words::anyEqual(w, '\n'); }
#if BIOEDIT_VECTOR_SCAN
    static int vector(__m128i v)
    {
        using namespace vectors;
        return _mm_movemask_epi8(_mm_or_si128(equal(v, '\r'), equal(v, '\n')));
    }
#endif
};

// A record file's bytes: every byte but the printable ASCII ones 32..126,
// which show as themselves, and "<", which may not.
struct RecordByteStops
{
    static bool byte(unsigned char c) { return c < 32 || c > 126 || c == '<'; }
    static quint64 word(quint64 w)
    {
        return words::anyBelow(w, 32) | (w & words::highBits) | words::anyEqual(w, 127) | words::anyEqual(w, '<');
    }
#if BIOEDIT_VECTOR_SCAN
    static int vector(__m128i v)
    {
        // Adding 96 moves 32..126 to the signed -128..-34, below every
        // other byte.
        const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(96));
        const int printable = _mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(-33)));
        return (~printable & 0xffff) | _mm_movemask_epi8(vectors::equal(v, '<'));
    }
#endif
};

// The bytes that are not ASCII.
struct NonAsciiStops
{
    static bool byte(unsigned char c) { return c >= 0x80; }
    static quint64 word(quint64 w) { return w & words::highBits; }
#if BIOEDIT_VECTOR_SCAN
    static int vector(__m128i v) { return _mm_movemask_epi8(v); }
#endif
};

// The first byte of the set at or after p, or end: a word at a time, and
// the word that holds it byte by byte.
template <typename Stops>
const unsigned char *findStopByWords(const unsigned char *p, const unsigned char *end)
{
    while (end - p >= wordSize && !Stops::word(words::load(p)))
        p += wordSize;
    while (p != end && !Stops::byte(*p))
        ++p;
    return p;
}

#if BIOEDIT_VECTOR_SCAN
inline int lowestBit(int mask)
{
    return __builtin_ctz(unsigned(mask));
}

template <typename Stops>
const unsigned char *findStopByVectors(const unsigned char *p, const unsigned char *end)
{
    constexpr qsizetype vectorSize = sizeof(__m128i);
    for (; end - p >= vectorSize; p += vectorSize)
        if (const int mask = Stops::vector(vectors::load(p)))
            return p + lowestBit(mask);
    return findStopByWords<Stops>(p, end);
}
#endif

template <typename Stops>
const unsigned char *findStop(const unsigned char *p, const unsigned char *end)
{
#if BIOEDIT_VECTOR_SCAN
    return findStopByVectors<Stops>(p, end);
#else
    return findStopByWords<Stops>(p, end);
#endif
}

// Copies the bytes from p up to the next byte of the set to `out`, which it
// moves past them, and gives where it stopped. It may store up to copySlack
// bytes beyond what it copies, so out needs that much more room.
template <typename Stops>
const unsigned char *copyUntilStop(const unsigned char *p, const unsigned char *end, char *&out)
{
    char *o = out;
#if BIOEDIT_VECTOR_SCAN
    constexpr qsizetype vectorSize = sizeof(__m128i);
    for (; end - p >= vectorSize; p += vectorSize, o += vectorSize) {
        const __m128i bytes = vectors::load(p);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), bytes);
        if (const int mask = Stops::vector(bytes)) {
            const int run = lowestBit(mask);
            out = o + run;
            return p + run;
        }
    }
#endif
    const unsigned char *const stop = findStopByWords<Stops>(p, end);
    if (stop != p)
        std::memcpy(o, p, size_t(stop - p));
    out = o + (stop - p);
    return stop;
}

} // namespace bytescan
