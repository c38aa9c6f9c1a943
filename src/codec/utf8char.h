// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One character of UTF-8 text, read as the editing control reads it: a
// valid sequence is one character, and each byte of anything else is a
// character of its own. The one decoder of UTF-8: the text encoding, paths
// and the fast check of whole files (utf8check.h) all keep to its rules.

#include "textencoding.h"

using Utf8Char = EncodedCharacter;

inline Utf8Char utf8CharAt(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return {lead, 1, true};
    const Utf8Char invalid{0xFFFD, 1, false};
    if (lead < 0xC2 || lead > 0xF4)
        return invalid;
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (end - p < length)
        return invalid;
    // The second byte's range also rules out overlong forms, surrogates and
    // values past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high)
        return invalid;
    char32_t code = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if (i > 1 && (p[i] & 0xC0) != 0x80)
            return invalid;
        code = (code << 6) | (p[i] & 0x3F);
    }
    return {code, length, true};
}

// How many UTF-16 units the character takes.
inline int utf16Length(char32_t code)
{
    return code >= 0x10000 ? 2 : 1;
}
