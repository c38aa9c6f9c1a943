// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the bytes of a text are characters. Each document has one encoding,
// chosen when its file is read: UTF-8 where the bytes are valid UTF-8, and
// otherwise the 8-bit Windows-1252, in which every byte is a character of
// its own. Everything that turns a document's bytes into characters, or
// characters into its bytes, asks its encoding.
//
// An encoding is a value: cheap to copy, and equal to another only when it
// is the same encoding. Adding one is an implementation in textencoding.cpp
// and the rule that picks it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// A letter case folding of the bytes: each byte to the byte it matches
// regardless of case.
using CaseFolding = std::array<unsigned char, 256>;

// One character as read from a text's bytes. A byte that starts no valid
// character is a character of its own, U+FFFD and not valid, as the editing
// control reads it.
struct EncodedCharacter
{
    char32_t code = 0;
    int length = 1;
    bool valid = false;
};

class EncodingImplementation;

class TextEncoding
{
public:
    static TextEncoding utf8();
    static TextEncoding windows1252();
    // The encoding of a plain text file: UTF-8 where its bytes are valid
    // UTF-8, Windows-1252 where they are not.
    static TextEncoding ofPlainText(bool validUtf8);
    // The encoding that a record file's bytes are characters in, where its
    // escapes stand for them.
    static TextEncoding ofRecords();
    // Every encoding there is.
    static std::vector<TextEncoding> all();

    // The name the status bar gives it: "UTF-8", "Windows-1252".
    QString name() const;

    // Whether every byte is one character, and every character one byte.
    bool hasByteCharacters() const;

    // The character that starts at `p`, before `end`.
    EncodedCharacter characterAt(const unsigned char *p, const unsigned char *end) const;
    // The character that the byte alone is; U+FFFD where it is none.
    char32_t characterOfByte(unsigned char byte) const;
    // How many characters the bytes hold.
    qsizetype charactersIn(QByteArrayView bytes) const;

    QString decode(QByteArrayView bytes) const;
    // Writes the UTF-16 of the bytes at `out`, which has room for one unit
    // a byte; gives the number of units written.
    qsizetype decodeInto(QByteArrayView bytes, char16_t *out) const;
    // The bytes of the text; nothing when a character has none.
    std::optional<QByteArray> encode(QStringView text) const;

    // Whether the character has bytes in this encoding.
    bool canStore(char32_t character) const;
    // The first character of text that has no bytes, a character outside the
    // Basic Multilingual Plane whole; empty when there is none.
    QString firstCharacterWithoutByte(QStringView text) const;

    // Letters of either case, byte by byte: what is safe to fold in the
    // encoding's bytes (in UTF-8 ASCII alone, whose other bytes are parts of
    // characters).
    const CaseFolding &byteFolding() const;
    // Whether folding the bytes of `text` finds every text that matches it
    // regardless of case.
    bool foldsByBytes(QStringView text) const;
    // Whether the character that the byte alone is makes part of a word.
    bool isWordByte(unsigned char byte) const;

    // The same for every encoding: what regardless of case a character
    // matches, and what makes part of a word (letters, digits, '_').
    static char32_t foldCase(char32_t character);
    static bool isWordCharacter(char32_t character);

    bool operator==(const TextEncoding &other) const { return implementation == other.implementation; }
    bool operator!=(const TextEncoding &other) const { return implementation != other.implementation; }

private:
    explicit TextEncoding(const EncodingImplementation *implementation) : implementation(implementation) {}

    const EncodingImplementation *implementation;
};
