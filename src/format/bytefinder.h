#pragma once

// Finding a run of bytes in a text, exactly or with letters of either case.

#include "splittext.h"

#include <array>

// A letter case folding of the bytes: each byte to the byte it matches
// regardless of case.
using CaseFolding = std::array<unsigned char, 256>;

// ASCII letters only: what is safe in UTF-8, whose other bytes are parts of
// characters.
const CaseFolding &AsciiFolding();
// ASCII and the Latin-1 letters, for text with a byte for each character.
const CaseFolding &Latin1Folding();

class ByteFinder
{
public:
    // Without a folding, bytes match only themselves.
    explicit ByteFinder(QByteArray needle, const CaseFolding *folding = nullptr);

    qsizetype length() const { return needle.size(); }

    // Where the needle first starts in the text from `from` on, wholly before
    // `to`; -1 if nowhere. An empty needle is found nowhere.
    qsizetype find(const SplitText &text, qsizetype from, qsizetype to) const;

    // The same in one stretch of bytes.
    const char *find(const char *begin, const char *end) const;

private:
    const char *findFolded(const char *begin, const char *end) const;
    bool matchesFoldedAt(const char *p) const;

    QByteArray needle;
    QByteArray foldedNeedle;
    const CaseFolding *folding;
};
