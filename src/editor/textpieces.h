// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// Where an enormous line is cut into the pieces that the editor lays out
// one by one and remembers by their text. A piece follows the text: an
// escape, a run of one repeated character or escape, a space, or the start
// of a word with the single space before it, so that the same text gives
// the same pieces wherever it lies and varied text gives few distinct ones. No piece is as long as what the
// editor remembers, and none ends inside a character of UTF-8 text.
class TextPieces
{
public:
    // The editor remembers pieces shorter than 30 bytes; a run of a
    // repeated character or escape is cut into pieces of at most this many.
    static constexpr qsizetype longestPiece = 29;

    explicit TextPieces(bool utf8) : utf8(utf8) {}

    // The length of the piece that starts at `at`; `text` goes on as far as
    // a piece may reach, or to the end of the line.
    qsizetype pieceAt(QByteArrayView text, qsizetype at) const;

    // The length of the character that starts at `at`.
    qsizetype characterAt(QByteArrayView text, qsizetype at) const;

    // Whether the byte is part of a character that starts before it.
    bool continuesCharacter(char byte) const { return utf8 && (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

private:
    qsizetype runAt(QByteArrayView text, qsizetype at, qsizetype unit) const;
    qsizetype wordPieceAt(QByteArrayView text, qsizetype at) const;
    bool startsWordPiece(QByteArrayView text, qsizetype at) const;

    bool utf8;
};
