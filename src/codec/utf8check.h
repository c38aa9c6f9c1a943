// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether text is UTF-8, checked piece by piece at nearly the speed of
// finding its next non-ASCII byte. Internal to the codec.

#include "bytescan.h"
#include "textcodec.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>

namespace textscan {

// UTF-8 checked as a state machine whose state carries over from one piece
// to the next. Its states are where a character stands: complete, wrong, or
// waiting for its continuation bytes, the first of them in a narrower range
// after E0, ED, F0 and F4 (no overlong forms, surrogates or code points
// beyond U+10FFFF).
namespace utf8 {

enum State { Complete, Wrong, NeedsOne, NeedsTwo, NeedsThree, AfterE0, AfterED, AfterF0, AfterF4, States };

// What follows a byte in a state, by the byte's kind.
enum Kind { Ascii, Cont80, Cont90, ContA0, Never, Lead2, LeadE0, Lead3, LeadED, LeadF0, Lead4, LeadF4 };

constexpr Kind kindOf(int byte)
{
    if (byte < 0x80)
        return Ascii;
    if (byte < 0x90)
        return Cont80;
    if (byte < 0xa0)
        return Cont90;
    if (byte < 0xc0)
        return ContA0;
    if (byte < 0xc2 || byte > 0xf4)
        return Never;
    if (byte < 0xe0)
        return Lead2;
    if (byte == 0xe0)
        return LeadE0;
    if (byte == 0xed)
        return LeadED;
    if (byte < 0xf0)
        return Lead3;
    if (byte == 0xf0)
        return LeadF0;
    return byte == 0xf4 ? LeadF4 : Lead4;
}

constexpr State next(State state, Kind kind)
{
    const bool continuation = kind == Cont80 || kind == Cont90 || kind == ContA0;
    switch (state) {
    case Complete:
        switch (kind) {
        case Ascii:
            return Complete;
        case Lead2:
            return NeedsOne;
        case LeadE0:
            return AfterE0;
        case Lead3:
            return NeedsTwo;
        case LeadED:
            return AfterED;
        case LeadF0:
            return AfterF0;
        case Lead4:
            return NeedsThree;
        case LeadF4:
            return AfterF4;
        default:
            return Wrong;
        }
    case NeedsOne:
        return continuation ? Complete : Wrong;
    case NeedsTwo:
        return continuation ? NeedsOne : Wrong;
    case NeedsThree:
        return continuation ? NeedsTwo : Wrong;
    case AfterE0:
        return kind == ContA0 ? NeedsOne : Wrong;
    case AfterED:
        return kind == Cont80 || kind == Cont90 ? NeedsOne : Wrong;
    case AfterF0:
        return kind == Cont90 || kind == ContA0 ? NeedsTwo : Wrong;
    case AfterF4:
        return kind == Cont80 ? NeedsTwo : Wrong;
    default:
        return Wrong;
    }
}

// Each state is kept as the place of its bits in a word that holds, for a
// byte, the next state of every state: one step is a look-up by the byte
// and a shift, so that the steps of a run wait on nothing but each other's
// shift.
constexpr int stateBits = 6;
constexpr quint8 placeMask = (1 << stateBits) - 1;
constexpr quint8 placeOf(State state)
{
    return quint8(state * stateBits);
}

inline constexpr std::array<quint64, 256> steps = [] {
    std::array<quint64, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int state = 0; state < States; ++state)
            table[byte] |= quint64(placeOf(next(State(state), kindOf(byte)))) << placeOf(State(state));
    return table;
}();

} // namespace utf8

// Checks that the pieces are UTF-8, until one is not.
inline void checkUtf8(Utf8Scan &state, QByteArrayView piece)
{
    constexpr quint8 complete = utf8::placeOf(utf8::Complete);
    constexpr quint8 wrong = utf8::placeOf(utf8::Wrong);
    const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
    const auto *const end = p + piece.size();
    quint8 place = state.place;
    while (p != end && place != wrong) {
        if (place == complete)
            p = bytescan::findStop<bytescan::NonAsciiStops>(p, end);
        // Then a stretch as long as the longest character, byte by byte,
        // before looking for the next run: text with a letter beyond ASCII
        // in every word or so goes back to the runs at once, text of such
        // letters alone stays here (bench_biofile's Utf8Check, beside Qt's
        // own check of the same text).
        const auto *const stretchEnd = p + std::min<qsizetype>(end - p, 4);
        for (; p != stretchEnd; ++p)
            place = quint8(utf8::steps[*p] >> place) & utf8::placeMask;
    }
    state.place = place;
}

} // namespace textscan
