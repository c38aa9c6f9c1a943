// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Regular expressions over the editor's bytes. The expression engine reads
// UTF-16, so the text is decoded a stretch of whole lines at a time into a
// buffer that is used again; where the expression holds a run of plain
// characters that every match needs, the bytes are searched for that run
// first and only the lines around it are decoded.

#include "bytefinder.h"
#include "textsearch.h"

#include <QRegularExpression>

#include <functional>

// Tells whether a match found from `start` to `end` stands.
using MatchTest = std::function<bool(qsizetype start, qsizetype end)>;

// Some whole lines of the text as UTF-16, and the way back to the bytes.
class DecodedLines
{
public:
    void decode(const SplitText &text, qsizetype start, qsizetype end, TextEncoding encoding);
    // Whether the lines decoded last are of this text, which is taken to be
    // unchanged, and hold `position`.
    bool holds(const SplitText &text, qsizetype position) const;
    void clear() { bytes = nullptr; }

    QStringView units() const { return QStringView(buffer).first(unitCount); }
    qsizetype start() const { return first; }
    qsizetype end() const { return last; }
    // The text's byte position of a unit that starts a character.
    qsizetype byteAt(qsizetype unit) const;
    // The unit of a byte position where a character starts.
    qsizetype unitAt(qsizetype byte) const;
    // The unit one character on, a CR LF line break being one.
    qsizetype nextUnit(qsizetype unit) const;
    // Whether the unit is the LF of a CR LF line break.
    bool isInsideLineBreak(qsizetype unit) const;
    // Whether the unit is the text's end, in the empty row after a final
    // line break.
    bool isPastLastLine(qsizetype unit) const;

private:
    struct Checkpoint
    {
        qsizetype unit;
        qsizetype byte;
    };
    // Text whose characters take several bytes, with checkpoints.
    void decodeCharacters(const unsigned char *bytes, qsizetype size);
    size_t checkpointBefore(qsizetype value, qsizetype Checkpoint::*field) const;
    Checkpoint placeOf(qsizetype value, qsizetype Checkpoint::*field) const;

    QString buffer;
    qsizetype unitCount = 0;
    qsizetype first = 0;
    qsizetype last = 0;
    TextEncoding encoding = TextEncoding::utf8();
    SplitText decodedText;
    QByteArray acrossGap;
    const unsigned char *bytes = nullptr;
    // Where every so many units start, in text whose characters take
    // several bytes.
    std::vector<Checkpoint> checkpoints;
    mutable size_t lastCheckpoint = 0;
};

class RegexMatcher
{
public:
    RegexMatcher(QRegularExpression expression, std::optional<ByteFinder> prefilter, TextEncoding encoding);

    // Both throw ExpressionTooComplex where the engine gives up.
    std::optional<TextMatch> findForward(const SplitText &text, qsizetype from, qsizetype to, bool emptyAtFromAllowed,
                                         const MatchTest &stands, ProgressTeller &teller) const;
    std::optional<TextMatch> findBackward(const SplitText &text, qsizetype from, qsizetype to,
                                          const MatchTest &stands, ProgressTeller &teller) const;
    // Decoded lines are used again until this.
    void forgetDecoded() const { lines.clear(); }
    // Where the line that holds `position` ends, its line break not counted.
    static qsizetype lineEnd(const SplitText &text, qsizetype position);
    // Where the line that holds `position` starts.
    static qsizetype lineStart(const SplitText &text, qsizetype position);

private:
    struct Found
    {
        qsizetype startUnit;
        qsizetype endUnit;
        QRegularExpressionMatch match;
    };
    QRegularExpressionMatch engineMatch(QStringView subject, qsizetype unit,
                                        QRegularExpression::MatchOptions options = {}) const;
    std::optional<Found> matchFrom(qsizetype unit) const;
    TextMatch textMatchOf(const Found &found) const;
    qsizetype nextWindow(qsizetype window, qsizetype stretchEnd, qsizetype nextCandidate) const;

    QRegularExpression expression;
    std::optional<ByteFinder> prefilter;
    TextEncoding encoding;
    // The decoding buffer is kept from one search to the next.
    mutable DecodedLines lines;
};
