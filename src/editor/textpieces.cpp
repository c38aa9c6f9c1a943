// SPDX-License-Identifier: GPL-3.0-or-later
#include "textpieces.h"

#include "biofile.h"

#include <algorithm>
#include <cstring>

namespace {

// Letters of a word in one piece: two letters, with a space before them or
// not, make a few thousand distinct pieces of any language's words, which
// all stay remembered; three make tens of thousands, which the editor's
// two-way cache keeps pushing out.
constexpr int wordPiece = 2;

} // namespace

qsizetype TextPieces::characterAt(QByteArrayView text, qsizetype at) const
{
    qsizetype length = 1;
    while (at + length < text.size() && continuesCharacter(text[at + length]))
        ++length;
    return length;
}

// How far a unit repeats from `at`, in whole units; a unit that does not
// repeat is a run of one.
qsizetype TextPieces::runAt(QByteArrayView text, qsizetype at, qsizetype unit) const
{
    const char *first = text.data() + at;
    const qsizetype reach = std::min(longestPiece, text.size() - at);
    qsizetype length = unit;
    if (unit == 1) {
        while (length < reach && first[length] == *first)
            ++length;
        return length;
    }
    while (length + unit <= reach && std::memcmp(first + length, first, size_t(unit)) == 0)
        length += unit;
    return length;
}

qsizetype TextPieces::wordPieceAt(QByteArrayView text, qsizetype at) const
{
    qsizetype length = 0;
    for (int characters = 0; characters < wordPiece && at + length < text.size(); ++characters) {
        const char c = text[at + length];
        if (characters > 0 && (c == ' ' || c == '<'))
            break;
        length += characterAt(text, at + length);
    }
    return length;
}

qsizetype TextPieces::pieceAt(QByteArrayView text, qsizetype at) const
{
    const char c = text[at];
    if (c == '<') {
        if (const std::optional<TextEscape> escape = escapeAt(text, at))
            return runAt(text, at, escape->length);
    }
    const qsizetype unit = characterAt(text, at);
    const qsizetype run = runAt(text, at, unit);
    if (run > unit)
        return run;
    if (c == ' ')
        return startsWordPiece(text, at + 1) ? 1 + wordPieceAt(text, at + 1) : run;
    return wordPieceAt(text, at);
}

// Whether a piece of a word starts at `at`, which a single space before it
// joins: one piece fewer for each word, among a few hundred more distinct.
bool TextPieces::startsWordPiece(QByteArrayView text, qsizetype at) const
{
    if (at >= text.size() || text[at] == ' ' || text[at] == '<')
        return false;
    const qsizetype unit = characterAt(text, at);
    return runAt(text, at, unit) == unit;
}
