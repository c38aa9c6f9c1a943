// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding what a user typed in the editor's text, on its bytes where they
// lie.
//
// The search text is what the editor shows. In a record file that is the
// text with its escapes: "<10>" finds the escape of byte 10 and never the
// four characters "<10>" (shown as "<60>10>"); a typed character that a
// record shows as an escape, such as a Tab or é, looks for that escape; no
// match begins or ends inside an escape. In UTF-8 text a match is made of
// whole characters.
//
// A regular expression matches within one line at a time, with ^ and $ at
// the line's ends; it sees a record file's escapes as the text they show.
// A match, empty or not, never starts or ends inside a CR LF line break,
// and none stands in the empty row after a final line break, which is no
// line.

#include "splittext.h"
#include "textcodec.h"

#include <QString>
#include <QVarLengthArray>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SearchOptions
{
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

struct TextMatch
{
    qsizetype start = 0;
    qsizetype end = 0;
    // A regular expression's groups that a replacement can name, \0 (the
    // whole match) to \9; a group that took part in no match is {-1, -1}.
    // Held within the match, as finding every match in turn makes many.
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 10> groups;
};

// Told where a search has got to, now and then as it goes through the
// text. It may throw to stop the search, which then ends with what it threw.
using SearchProgress = std::function<void(qsizetype position)>;

// The expression engine gave up on this text, at the limit of the steps it
// takes for one match: whether there is a match is not known.
class ExpressionTooComplex : public std::exception
{
public:
    const char *what() const noexcept override;
};

// Tells a search's progress each time it has gone some way since it last
// told it.
class ProgressTeller
{
public:
    ProgressTeller(const SearchProgress &progress, qsizetype start) : progress(progress), told(start) {}

    void reached(qsizetype position)
    {
        if (progress && (position - told >= stride || told - position >= stride)) {
            told = position;
            progress(position);
        }
    }

private:
    static constexpr qsizetype stride = 64 * 1024;
    const SearchProgress &progress;
    qsizetype told;
};

class LiteralMatcher;
class RegexMatcher;

class TextSearch
{
public:
    TextSearch(const QString &typed, const SearchOptions &options, TextFormat format, TextEncoding encoding);
    ~TextSearch();
    TextSearch(TextSearch &&) noexcept;
    TextSearch &operator=(TextSearch &&) noexcept;

    // Why the typed text is no search, such as a regular expression that
    // does not compile; empty when it is one.
    QString error() const { return problem; }
    bool isRegularExpression() const { return options.regularExpression; }

    // The first match that starts at or after `from` and ends by `to`. An
    // empty match at `from` itself is passed over unless allowed. Each
    // search throws ExpressionTooComplex where the expression engine gives
    // up on the text.
    std::optional<TextMatch> findForward(const SplitText &text, qsizetype from, qsizetype to,
                                         bool emptyAtFromAllowed = true, const SearchProgress &progress = {}) const;
    // The last match that starts at or after `from` and ends by `to`.
    std::optional<TextMatch> findBackward(const SplitText &text, qsizetype from, qsizetype to,
                                          const SearchProgress &progress = {}) const;

    // How far past `position` a match that starts before it may reach:
    // searching the text up to `position` plus this finds every match that
    // starts before `position`.
    qsizetype reachPast(const SplitText &text, qsizetype position) const;
    // How far before `position` a match that ends after it may start.
    qsizetype reachBefore(const SplitText &text, qsizetype position) const;

    // Calls found(match) for each match from `from` to `to` in turn, each
    // one after the end of the one before, as replacing them all needs. The
    // text must not change meanwhile.
    template <typename Found>
    void forEachMatch(const SplitText &text, qsizetype from, qsizetype to, Found found,
                      const SearchProgress &progress = {}) const
    {
        forgetDecoded();
        ProgressTeller teller(progress, from);
        bool emptyAllowed = true;
        while (from <= to) {
            std::optional<TextMatch> match = findForwardInTurn(text, from, to, emptyAllowed, teller);
            if (!match)
                return;
            emptyAllowed = match->end > match->start;
            from = match->end;
            found(*match);
            teller.reached(from);
        }
    }

private:
    // Whether a match found by other means stands here: not inside an
    // escape, not part of a longer word when whole words are asked for.
    bool isAcceptable(const SplitText &text, qsizetype start, qsizetype end) const;
    // The same as findForward(), keeping what an earlier call decoded of
    // the text, which has not changed since.
    std::optional<TextMatch> findForwardInTurn(const SplitText &text, qsizetype from, qsizetype to,
                                               bool emptyAtFromAllowed, ProgressTeller &teller) const;
    void forgetDecoded() const;
    bool isWordAt(const SplitText &text, qsizetype position) const;
    bool isWordBefore(const SplitText &text, qsizetype position) const;

    SearchOptions options;
    TextFormat format;
    TextEncoding encoding;
    QString problem;
    std::unique_ptr<LiteralMatcher> literal;
    std::unique_ptr<RegexMatcher> regex;
};

// What replaces each match: the typed text in the form the editor holds,
// with \0 to \9 standing for a regular expression's groups and \\ for a
// backslash.
class Replacement
{
public:
    Replacement(const QString &typed, bool regularExpression, TextFormat format, TextEncoding encoding);

    // Empty when the text can be put into such a file; otherwise why not.
    QString error() const { return problem; }

    QByteArray textFor(const SplitText &text, const TextMatch &match) const;
    // The same put at the end of `out`, which replacing many matches in
    // turn thus uses again.
    void appendTextFor(const SplitText &text, const TextMatch &match, QByteArray &out) const;
    // The same text for every match, when it is.
    std::optional<QByteArray> fixedText() const;

private:
    struct Piece
    {
        QByteArray bytes;
        int group = -1;
    };
    std::vector<Piece> pieces;
    QString problem;
};
