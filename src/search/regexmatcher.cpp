// SPDX-License-Identifier: GPL-3.0-or-later
#include "regexmatcher.h"

#include "textscan.h"
#include "utf8char.h"

#include <algorithm>

namespace {

// The most text decoded at once, unless a single line is longer.
constexpr qsizetype stretchBytes = 1 << 20;
// Lines around the prefilter's finds are decoded one at a time while the
// finds are far apart, in stretches that grow from this while they are not.
constexpr qsizetype firstGrownWindow = 4096;
// The first stretch a backward search decodes; each further one is larger.
constexpr qsizetype firstBackwardStretch = 4096;
constexpr qsizetype unitsPerCheckpoint = 64;

bool isLineBreak(QChar character)
{
    return character == QLatin1Char('\r') || character == QLatin1Char('\n');
}

bool isLineBreakByte(char byte)
{
    return byte == '\r' || byte == '\n';
}

qsizetype lineStartAt(const SplitText &text, qsizetype position)
{
    const qsizetype gap = text.gap();
    if (position > gap) {
        const char *after = text.afterGap.data();
        for (qsizetype at = position - gap; at > 0; --at)
            if (isLineBreakByte(after[at - 1]))
                return gap + at;
        position = gap;
    }
    const char *before = text.beforeGap.data();
    for (qsizetype at = position; at > 0; --at)
        if (isLineBreakByte(before[at - 1]))
            return at;
    return 0;
}

// Where the first line break at or after `position` is, or the text's end.
qsizetype lineBreakFrom(const SplitText &text, qsizetype position)
{
    const qsizetype gap = text.gap();
    if (position < gap) {
        const char *before = text.beforeGap.data();
        const char *found = textscan::nextLineBreak(before + position, before + gap);
        if (found != before + gap)
            return found - before;
        position = gap;
    }
    const char *after = text.afterGap.data();
    return gap + (textscan::nextLineBreak(after + (position - gap), after + text.afterGap.size()) - after);
}

// Where the line after the one that holds `position` starts, or the text's end.
qsizetype nextLineStart(const SplitText &text, qsizetype position)
{
    const qsizetype lineBreak = lineBreakFrom(text, position);
    if (lineBreak == text.size())
        return lineBreak;
    const bool crlf = text.at(lineBreak) == '\r' && lineBreak + 1 < text.size() && text.at(lineBreak + 1) == '\n';
    return lineBreak + (crlf ? 2 : 1);
}

} // namespace

bool DecodedLines::holds(const SplitText &text, qsizetype position) const
{
    const bool sameText = text.beforeGap.data() == decodedText.beforeGap.data() &&
                          text.beforeGap.size() == decodedText.beforeGap.size() &&
                          text.afterGap.data() == decodedText.afterGap.data() &&
                          text.afterGap.size() == decodedText.afterGap.size();
    return sameText && bytes && first <= position && (position < last || (position == last && last == text.size()));
}

void DecodedLines::decode(const SplitText &text, qsizetype start, qsizetype end, TextEncoding textEncoding)
{
    decodedText = text;
    first = start;
    last = end;
    encoding = textEncoding;
    const qsizetype size = end - start;
    const char *contiguous = text.contiguous(start, end);
    if (!contiguous) {
        acrossGap.resize(size);
        text.copy(start, end, acrossGap.data());
        contiguous = acrossGap.constData();
    }
    bytes = reinterpret_cast<const unsigned char *>(contiguous);
    if (buffer.size() < size)
        buffer.resize(size);
    checkpoints.clear();
    if (!encoding.hasByteCharacters()) {
        decodeCharacters(bytes, size);
        return;
    }
    unitCount = encoding.decodeInto(QByteArrayView(bytes, size), reinterpret_cast<char16_t *>(buffer.data()));
}

void DecodedLines::decodeCharacters(const unsigned char *encoded, qsizetype size)
{
    auto *out = reinterpret_cast<char16_t *>(buffer.data());
    qsizetype unit = 0;
    qsizetype byte = 0;
    qsizetype nextCheckpoint = 0;
    while (byte < size) {
        if (unit >= nextCheckpoint) {
            checkpoints.push_back({unit, byte});
            nextCheckpoint = unit + unitsPerCheckpoint;
        }
        if (encoded[byte] < 0x80) {
            out[unit++] = encoded[byte++];
            continue;
        }
        const EncodedCharacter character = encoding.characterAt(encoded + byte, encoded + size);
        if (utf16Length(character.code) == 2) {
            out[unit++] = QChar::highSurrogate(character.code);
            out[unit++] = QChar::lowSurrogate(character.code);
        } else {
            out[unit++] = char16_t(character.code);
        }
        byte += character.length;
    }
    checkpoints.push_back({unit, byte});
    unitCount = unit;
}

// Places are looked up in the order the matches are found, a few for each
// match: mostly the checkpoint of the last look-up or the one after it.
size_t DecodedLines::checkpointBefore(qsizetype value, qsizetype Checkpoint::*field) const
{
    const auto holds = [&](size_t index) {
        return checkpoints[index].*field <= value &&
               (index + 1 == checkpoints.size() || value < checkpoints[index + 1].*field);
    };
    if (lastCheckpoint >= checkpoints.size())
        lastCheckpoint = 0;
    for (size_t index = lastCheckpoint; index < std::min(lastCheckpoint + 2, checkpoints.size()); ++index)
        if (holds(index))
            return lastCheckpoint = index;
    const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), value,
                                        [field](qsizetype v, const Checkpoint &point) { return v < point.*field; });
    return lastCheckpoint = size_t(std::prev(after) - checkpoints.begin());
}

// From the last checkpoint before `value`, character by character to it;
// where every character up to the next checkpoint, or in all the lines, is
// one byte and one unit, as ASCII is, by counting. No character has more
// units than bytes, so lines of as many units as bytes are such lines.
DecodedLines::Checkpoint DecodedLines::placeOf(qsizetype value, qsizetype Checkpoint::*field) const
{
    if (unitCount == last - first)
        return {value, value};
    const size_t index = checkpointBefore(value, field);
    Checkpoint place = checkpoints[index];
    if (index + 1 < checkpoints.size()) {
        const Checkpoint &next = checkpoints[index + 1];
        if (next.unit - place.unit == next.byte - place.byte) {
            const qsizetype ahead = value - place.*field;
            return {place.unit + ahead, place.byte + ahead};
        }
    }
    while (place.*field < value) {
        const EncodedCharacter character = encoding.characterAt(bytes + place.byte, bytes + (last - first));
        place.unit += utf16Length(character.code);
        place.byte += character.length;
    }
    return place;
}

qsizetype DecodedLines::byteAt(qsizetype unit) const
{
    return first + (encoding.hasByteCharacters() ? unit : placeOf(unit, &Checkpoint::unit).byte);
}

qsizetype DecodedLines::unitAt(qsizetype byte) const
{
    const qsizetype relative = byte - first;
    return encoding.hasByteCharacters() ? relative : placeOf(relative, &Checkpoint::byte).unit;
}

qsizetype DecodedLines::nextUnit(qsizetype unit) const
{
    const QStringView text = units();
    const bool pair = unit + 1 < text.size() && ((text[unit].isHighSurrogate() && text[unit + 1].isLowSurrogate()) ||
                                                 (text[unit] == QLatin1Char('\r') && text[unit + 1] == QLatin1Char('\n')));
    return unit + (pair ? 2 : 1);
}

bool DecodedLines::isInsideLineBreak(qsizetype unit) const
{
    const QStringView text = units();
    return unit > 0 && unit < text.size() && text[unit - 1] == QLatin1Char('\r') && text[unit] == QLatin1Char('\n');
}

bool DecodedLines::isPastLastLine(qsizetype unit) const
{
    const QStringView text = units();
    return unit == text.size() && !text.isEmpty() && isLineBreak(text.back()) && last == decodedText.size();
}

RegexMatcher::RegexMatcher(QRegularExpression expression, std::optional<ByteFinder> prefilter, TextEncoding encoding)
    : expression(std::move(expression)), prefilter(std::move(prefilter)), encoding(encoding)
{
}

qsizetype RegexMatcher::lineEnd(const SplitText &text, qsizetype position)
{
    return lineBreakFrom(text, position);
}

qsizetype RegexMatcher::lineStart(const SplitText &text, qsizetype position)
{
    return lineStartAt(text, position);
}

// The decoded lines are valid UTF-16 whatever the bytes were, so the engine
// is not made to check them: it would check all of them from `unit` on at
// every match, which made finding every match in turn cost as much again
// for each one. A match that the engine gave up on is not "no match".
QRegularExpressionMatch RegexMatcher::engineMatch(QStringView subject, qsizetype unit,
                                                  QRegularExpression::MatchOptions options) const
{
    QRegularExpressionMatch match = expression.match(subject, unit, QRegularExpression::NormalMatch,
                                                     options | QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.isValid())
        throw ExpressionTooComplex();
    return match;
}

// The first match at or after `unit`. A match stays within its line: where
// the expression would run on over a line break, what it matches at the
// same place within the line is taken instead, if anything. One that would
// start between the CR and the LF of a line break, or in the row after the
// last one, is none.
std::optional<RegexMatcher::Found> RegexMatcher::matchFrom(qsizetype unit) const
{
    const QStringView text = lines.units();
    while (unit <= text.size()) {
        QRegularExpressionMatch match = engineMatch(text, unit);
        if (!match.hasMatch())
            return std::nullopt;
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (lines.isInsideLineBreak(start) || lines.isPastLastLine(start)) {
            unit = start + 1;
            continue;
        }
        if (std::none_of(text.begin() + start, text.begin() + end, isLineBreak))
            return Found{start, end, std::move(match)};
        const qsizetype lineEndUnit = std::find_if(text.begin() + start, text.end(), isLineBreak) - text.begin();
        QRegularExpressionMatch withinLine =
            engineMatch(text.first(lineEndUnit), start, QRegularExpression::AnchorAtOffsetMatchOption);
        if (withinLine.hasMatch())
            return Found{start, withinLine.capturedEnd(), std::move(withinLine)};
        unit = lines.nextUnit(start);
    }
    return std::nullopt;
}

TextMatch RegexMatcher::textMatchOf(const Found &found) const
{
    TextMatch match;
    match.start = lines.byteAt(found.startUnit);
    match.end = lines.byteAt(found.endUnit);
    match.groups.emplace_back(match.start, match.end);
    const int lastGroup = std::min<int>(found.match.lastCapturedIndex(), int(match.groups.capacity()) - 1);
    for (int group = 1; group <= lastGroup; ++group) {
        const qsizetype start = found.match.capturedStart(group);
        if (start < 0)
            match.groups.emplace_back(-1, -1);
        else
            match.groups.emplace_back(lines.byteAt(start), lines.byteAt(found.match.capturedEnd(group)));
    }
    return match;
}

// Finds of the prefilter close to one another are decoded together.
qsizetype RegexMatcher::nextWindow(qsizetype window, qsizetype stretchEnd, qsizetype nextCandidate) const
{
    if (nextCandidate - stretchEnd >= std::max(window, firstGrownWindow))
        return 0;
    return std::min(std::max(2 * window, firstGrownWindow), stretchBytes);
}

std::optional<TextMatch> RegexMatcher::findForward(const SplitText &text, qsizetype from, qsizetype to,
                                                   bool emptyAtFromAllowed, const MatchTest &stands,
                                                   ProgressTeller &teller) const
{
    qsizetype window = prefilter ? 0 : stretchBytes;
    qsizetype fruitlessEnd = -1;
    qsizetype position = from;
    while (position <= to) {
        qsizetype anchor = position;
        if (prefilter) {
            anchor = prefilter->find(text, position, to);
            if (anchor < 0)
                return std::nullopt;
            if (fruitlessEnd >= 0)
                window = nextWindow(window, fruitlessEnd, anchor);
        }
        teller.reached(anchor);
        // Finding every match in turn decodes each line once.
        if (!lines.holds(text, anchor))
            lines.decode(text, lineStartAt(text, anchor), nextLineStart(text, std::min(text.size(), anchor + window)),
                         encoding);
        for (qsizetype unit = lines.unitAt(std::max(position, lines.start())); unit <= lines.units().size();) {
            const std::optional<Found> found = matchFrom(unit);
            if (!found)
                break;
            TextMatch match = textMatchOf(*found);
            if (match.start > to)
                return std::nullopt;
            const bool refusedEmpty = match.start == match.end && match.start == from && !emptyAtFromAllowed;
            if (match.end <= to && !refusedEmpty && stands(match.start, match.end))
                return match;
            teller.reached(match.start);
            unit = lines.nextUnit(found->startUnit);
        }
        if (lines.end() >= text.size())
            return std::nullopt;
        fruitlessEnd = position = lines.end();
    }
    return std::nullopt;
}

std::optional<TextMatch> RegexMatcher::findBackward(const SplitText &text, qsizetype from, qsizetype to,
                                                    const MatchTest &stands, ProgressTeller &teller) const
{
    // Matches that start before startLimit are looked for in a stretch
    // that ends there, or at the end of the line of `to` at first.
    qsizetype startLimit = to + 1;
    qsizetype stretchEnd = nextLineStart(text, to);
    for (qsizetype size = firstBackwardStretch;; size = std::min(2 * size, stretchBytes)) {
        const qsizetype stretchStart = lineStartAt(text, std::max(from, std::min(startLimit, to) - size));
        teller.reached(stretchStart);
        lines.decode(text, stretchStart, stretchEnd, encoding);
        std::optional<TextMatch> last;
        for (qsizetype unit = lines.unitAt(std::max(from, stretchStart)); unit <= lines.units().size();) {
            const std::optional<Found> found = matchFrom(unit);
            if (!found)
                break;
            TextMatch match = textMatchOf(*found);
            if (match.start >= startLimit)
                break;
            if (match.end <= to && stands(match.start, match.end))
                last = std::move(match);
            unit = lines.nextUnit(found->startUnit);
        }
        if (last || stretchStart <= from)
            return last;
        startLimit = stretchEnd = stretchStart;
    }
}
