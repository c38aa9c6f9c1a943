// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding a run of bytes in a text, exactly or with letters of either case.

#include "splittext.h"
#include "textencoding.h"

class ByteFinder
{
public:
    // Without a folding, bytes match only themselves; with one, it is an
    // encoding's (TextEncoding::byteFolding).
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
    // The bits in which the bytes that fold as the needle's first and last
    // byte differ.
    unsigned char firstMask = 0;
    unsigned char lastMask = 0;
};
