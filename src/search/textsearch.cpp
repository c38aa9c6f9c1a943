// SPDX-License-Identifier: GPL-3.0-or-later
#include "textsearch.h"

#include "biofile.h"
#include "bytefinder.h"
#include "regexmatcher.h"
#include "searchpattern.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace {

// The first stretch a backward search for plain text looks at; each
// further one is larger.
constexpr qsizetype firstBackwardBlock = 64 * 1024;
// Doubling from 64 KiB reaches this size at the ninth stretch.
constexpr qsizetype largestBackwardBlock = 16 << 20;

// The escape that holds the character at `position`, found from the few
// characters around it.
std::optional<TextEscape> escapeHolding(const SplitText &text, qsizetype position)
{
    // isAcceptable also asks about a match's end, which may be the text's size; no character
    // stands there, so no escape holds it.
    if (position < 0 || position >= text.size())
        return std::nullopt;
    // An escape that holds `position` starts at most longestEscape - 1 characters before it and
    // ends at most longestEscape after it, so the window has room for it wherever it lies.
    char window[2 * longestEscape];
    const qsizetype start = std::max<qsizetype>(0, position - (longestEscape - 1));
    const qsizetype end = std::min(text.size(), position + longestEscape);
    text.copy(start, end, window);
    std::optional<TextEscape> escape = ::escapeHolding(QByteArrayView(window, end - start), position - start);
    // The start was found relative to the window and is moved back to a position in the text.
    if (escape)
        escape->start += start;
    return escape;
}

// A place between two characters of one escape.
bool isInsideEscape(const SplitText &text, qsizetype position)
{
    const std::optional<TextEscape> escape = escapeHolding(text, position);
    // The start itself is a proper boundary: for "<233>" at 10, positions 11 to 14 are inside, 10
    // and 15 are not.
    return escape && escape->start < position;
}

EncodedCharacter characterAt(const SplitText &text, qsizetype position, const TextEncoding &encoding)
{
    // Four bytes hold the longest UTF-8 character. Near the text's end fewer are copied, and the
    // decoder is given the shorter end.
    unsigned char window[4];
    const qsizetype end = std::min(text.size(), position + 4);
    text.copy(position, end, reinterpret_cast<char *>(window));
    return encoding.characterAt(window, window + (end - position));
}

bool hasNonAscii(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar character) { return character.unicode() >= 128; });
}

const CaseFolding *foldingFor(bool matchCase, const TextEncoding &encoding)
{
    return matchCase ? nullptr : &encoding.byteFolding();
}

} // namespace

// Plain text: the bytes that show it, found where they stand.
class LiteralMatcher
{
public:
    explicit LiteralMatcher(ByteFinder finder) : finder(std::move(finder)) {}

    qsizetype length() const { return finder.length(); }

    std::optional<TextMatch> findForward(const SplitText &text, qsizetype from, qsizetype to,
                                         const MatchTest &stands, ProgressTeller &teller) const
    {
        // After a refused match the search goes on one byte later, not past the match, so one that
        // overlaps it is still found.
        for (qsizetype at = finder.find(text, from, to); at >= 0; at = finder.find(text, at + 1, to)) {
            if (stands(at, at + length()))
                return TextMatch{at, at + length(), {}};
            teller.reached(at);
        }
        return std::nullopt;
    }

    // Stretches that grow towards `from`, each searched forward.
    std::optional<TextMatch> findBackward(const SplitText &text, qsizetype from, qsizetype to,
                                          const MatchTest &stands, ProgressTeller &teller) const
    {
        qsizetype blockEnd = to;
        // With `from` 0, `to` 200000 and a length of 5, the first stretch is 134464 to 200000 and
        // the second 3396 to 134468; the 4 bytes they share catch a match across the border.
        for (qsizetype size = firstBackwardBlock;; size = std::min(2 * size, largestBackwardBlock)) {
            const qsizetype blockStart = std::max(from, blockEnd - size);
            teller.reached(blockEnd);
            // The finder only runs forward, so the whole stretch is searched and the last match
            // that stands is kept.
            qsizetype last = -1;
            for (qsizetype at = finder.find(text, blockStart, blockEnd); at >= 0;
                 at = finder.find(text, at + 1, blockEnd))
                if (stands(at, at + length()))
                    last = at;
            // Later stretches lie nearer to `from`, so the first stretch with a match has the one
            // closest to `to`.
            if (last >= 0)
                return TextMatch{last, last + length(), {}};
            if (blockStart <= from)
                return std::nullopt;
            // A match that starts before this stretch may end inside it.
            blockEnd = std::min(to, blockStart + length() - 1);
        }
    }

private:
    ByteFinder finder;
};

const char *ExpressionTooComplex::what() const noexcept
{
    return "the expression is too complex for this text";
}

// At most one of `literal` and `regex` is set, and the searches choose by that. Neither is set for
// empty input, for characters the encoding cannot hold or for an invalid expression, and then
// nothing is found; the invalid expression also fills `problem`.
TextSearch::TextSearch(const QString &typed, const SearchOptions &options, TextFormat format, TextEncoding encoding)
    : options(options), format(format),
      encoding(format == TextFormat::Records ? TextEncoding::ofRecords() : encoding)
{
    if (typed.isEmpty())
        return;
    // Letters of characters of several bytes match regardless of case only
    // by their meaning, which the expression engine knows.
    const bool severalBytes = !this->encoding.hasByteCharacters() && hasNonAscii(typed);
    // The member encoding is named through `this` because the bare name is the parameter, which
    // for a record file may be a different encoding.
    if (!options.regularExpression && !(severalBytes && !options.matchCase)) {
        if (const std::optional<QByteArray> bytes = shownBytesOf(typed, format, this->encoding))
            literal = std::make_unique<LiteralMatcher>(
                ByteFinder(*bytes, foldingFor(options.matchCase, this->encoding)));
        return;
    }
    QString pattern = options.regularExpression ? typed : QRegularExpression::escape(typed);
    // This comes before requiredLiteral is asked, so that the run it finds is one of the text as
    // shown.
    if (format == TextFormat::Records)
        pattern = shownPattern(pattern);
    // Multiline lets ^ and $ match at each line, and the Unicode properties make \w, \d and \b
    // work beyond ASCII.
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    // Any of CR LF, CR and LF ends a line for ^, $ and ".".
    QRegularExpression expression(QStringLiteral("(*ANYCRLF)") + pattern, patternOptions);
    if (!expression.isValid()) {
        problem = expression.errorString();
        return;
    }
    expression.optimize();
    std::optional<ByteFinder> prefilter;
    // The pattern is passed without the "(*ANYCRLF)" prefix, since requiredLiteral gives up on
    // "(*" and there would be no prefilter.
    const QString required = requiredLiteral(pattern);
    // When case is ignored, the run serves only if comparing folded bytes finds its letters in
    // either case; otherwise the expression works without a prefilter.
    if (!required.isEmpty() && (options.matchCase || this->encoding.foldsByBytes(required))) {
        // The pattern already has its record escapes, so the run is encoded as plain text and not
        // turned into record text a second time.
        const std::optional<QByteArray> bytes = shownBytesOf(required, TextFormat::PlainText, this->encoding);
        // A run that the text cannot hold leaves nothing to find.
        if (!bytes)
            return;
        prefilter.emplace(*bytes, foldingFor(options.matchCase, this->encoding));
    }
    regex = std::make_unique<RegexMatcher>(std::move(expression), std::move(prefilter), this->encoding);
}

// These are defined here because LiteralMatcher is complete only in this file, and destroying the
// matcher needs the complete type.
TextSearch::~TextSearch() = default;
TextSearch::TextSearch(TextSearch &&) noexcept = default;
TextSearch &TextSearch::operator=(TextSearch &&) noexcept = default;

std::optional<TextMatch> TextSearch::findForward(const SplitText &text, qsizetype from, qsizetype to,
                                                 bool emptyAtFromAllowed, const SearchProgress &progress) const
{
    // findForwardInTurn leaves decoded lines in place, so whoever calls it directly for several
    // searches must call forgetDecoded once the text has changed.
    forgetDecoded();
    ProgressTeller teller(progress, from);
    return findForwardInTurn(text, from, to, emptyAtFromAllowed, teller);
}

// What was decoded for one search may no longer be the text of the next.
void TextSearch::forgetDecoded() const
{
    if (regex)
        regex->forgetDecoded();
}

std::optional<TextMatch> TextSearch::findForwardInTurn(const SplitText &text, qsizetype from, qsizetype to,
                                                       bool emptyAtFromAllowed, ProgressTeller &teller) const
{
    to = std::min(to, text.size());
    // The test holds references to the arguments and to this object, so it must not outlive the
    // call.
    const MatchTest stands = [&](qsizetype start, qsizetype end) { return isAcceptable(text, start, end); };
    if (literal)
        return literal->findForward(text, from, to, stands, teller);
    if (regex)
        return regex->findForward(text, from, to, emptyAtFromAllowed, stands, teller);
    return std::nullopt;
}

std::optional<TextMatch> TextSearch::findBackward(const SplitText &text, qsizetype from, qsizetype to,
                                                  const SearchProgress &progress) const
{
    to = std::min(to, text.size());
    // Progress starts from `to`, as this search moves down towards `from`.
    ProgressTeller teller(progress, to);
    const MatchTest stands = [&](qsizetype start, qsizetype end) { return isAcceptable(text, start, end); };
    if (literal)
        return literal->findBackward(text, from, to, stands, teller);
    if (regex)
        return regex->findBackward(text, from, to, stands, teller);
    return std::nullopt;
}

qsizetype TextSearch::reachPast(const SplitText &text, qsizetype position) const
{
    // A literal of 5 bytes that starts before `position` ends at most 4 bytes past it. For an
    // expression the reach is the rest of the line, its line break not counted.
    if (literal)
        return std::max<qsizetype>(0, literal->length() - 1);
    return RegexMatcher::lineEnd(text, position) - position;
}

qsizetype TextSearch::reachBefore(const SplitText &text, qsizetype position) const
{
    // The mirror of reachPast: a literal that ends after `position` starts at most its length less
    // one before it.
    if (literal)
        return std::max<qsizetype>(0, literal->length() - 1);
    return position - RegexMatcher::lineStart(text, position);
}

bool TextSearch::isAcceptable(const SplitText &text, qsizetype start, qsizetype end) const
{
    // Digits searched for in a record must not match part of an escape: "33" in "<233>" starts
    // inside it and is refused.
    if (format == TextFormat::Records && (isInsideEscape(text, start) || isInsideEscape(text, end)))
        return false;
    if (!options.wholeWord)
        return true;
    // The text's start and end count as word boundaries; the tests also keep the reads within the
    // text.
    const bool wordBefore = start > 0 && isWordBefore(text, start);
    const bool wordAfter = end < text.size() && isWordAt(text, end);
    // An empty match has no characters of its own, so it is refused only between two word
    // characters.
    if (start == end)
        return !(wordBefore && wordAfter);
    // An edge fails only with word characters on both sides. "cat" in "cats" is refused for the
    // "t" and "s", while "(x" in "f(x)" stands because "(" is no word character.
    return !(wordBefore && isWordAt(text, start)) && !(wordAfter && isWordBefore(text, end));
}

// A record file's escape counts as the byte it stands for: "<233>" (é) is
// part of a word, "<10>" is not.
bool TextSearch::isWordAt(const SplitText &text, qsizetype position) const
{
    if (format == TextFormat::Records) {
        if (const std::optional<TextEscape> escape = escapeHolding(text, position))
            return encoding.isWordByte(escape->byte);
    }
    return TextEncoding::isWordCharacter(characterAt(text, position, encoding).code);
}

bool TextSearch::isWordBefore(const SplitText &text, qsizetype position) const
{
    if (format == TextFormat::Records) {
        // The character before `position` may be the ">" of an escape, so the escape is looked up
        // one place back.
        if (const std::optional<TextEscape> escape = escapeHolding(text, position - 1))
            return encoding.isWordByte(escape->byte);
    }
    // The start of the previous character is found by trying 1 to 4 bytes back, and a try counts
    // only if its character ends exactly at `position`. For é in UTF-8, C3 A9, one byte back gives
    // A9, which is not valid alone; two bytes back gives the whole character.
    for (qsizetype length = 1; length <= 4 && length <= position; ++length) {
        const EncodedCharacter character = characterAt(text, position - length, encoding);
        if (character.valid && character.length == length)
            return TextEncoding::isWordCharacter(character.code);
    }
    return false;
}

Replacement::Replacement(const QString &typed, bool regularExpression, TextFormat format, TextEncoding encoding)
{
    if (format == TextFormat::Records)
        encoding = TextEncoding::ofRecords();
    QString plain;
    const auto endPlain = [&] {
        // Plain text is encoded a run at a time, which keeps the two halves of a character beyond
        // the first plane together. A run that cannot be encoded sets `problem` and adds no piece.
        const std::optional<QByteArray> bytes = shownBytesOf(plain, format, encoding);
        if (!bytes)
            problem = QCoreApplication::translate("TextSearch",
                                                  "The replacement has a character that this file cannot hold");
        else if (!bytes->isEmpty())
            pieces.push_back({*bytes, -1});
        plain.clear();
    };
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar next = i + 1 < typed.size() ? typed[i + 1] : QChar();
        // Just one digit is read, so "\12" is group 1 followed by "2". A backslash before anything
        // but a digit or another backslash stays as typed, also at the very end.
        if (regularExpression && typed[i] == QLatin1Char('\\') && next >= QLatin1Char('0') &&
            next <= QLatin1Char('9')) {
            endPlain();
            pieces.push_back({{}, next.unicode() - '0'});
            ++i;
        } else if (regularExpression && typed[i] == QLatin1Char('\\') && next == QLatin1Char('\\')) {
            plain += next;
            ++i;
        } else {
            plain += typed[i];
        }
    }
    endPlain();
}

QByteArray Replacement::textFor(const SplitText &text, const TextMatch &match) const
{
    QByteArray result;
    appendTextFor(text, match, result);
    return result;
}

void Replacement::appendTextFor(const SplitText &text, const TextMatch &match, QByteArray &out) const
{
    for (const Piece &piece : pieces) {
        // Group numbers below 0 mark fixed bytes. A group that the match does not have, or that
        // took no part in it, adds nothing. The ranges are positions in the text, so it must still
        // be as it was when the match was found.
        if (piece.group < 0) {
            out += piece.bytes;
        } else if (piece.group < match.groups.size() && match.groups[piece.group].first >= 0) {
            const auto [start, end] = match.groups[piece.group];
            const qsizetype at = out.size();
            out.resize(at + (end - start));
            text.copy(start, end, out.data() + at);
        }
    }
}

std::optional<QByteArray> Replacement::fixedText() const
{
    QByteArray result;
    for (const Piece &piece : pieces) {
        // One group reference is enough to give none, as the result then depends on the match.
        if (piece.group >= 0)
            return std::nullopt;
        result += piece.bytes;
    }
    return result;
}
