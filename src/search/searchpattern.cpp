// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchpattern.h"

#include "biofile.h"
#include "textscan.h"

using namespace textscan;

namespace {

// The byte of a record file that a typed character stands for, if any.
std::optional<unsigned char> recordByteOf(char16_t character)
{
    const std::optional<QByteArray> bytes = TextEncoding::ofRecords().encode(QStringView(&character, 1));
    if (!bytes)
        return std::nullopt;
    return static_cast<unsigned char>(bytes->front());
}

// A character that typing into a record makes its escape: a line break
// stays one, and 0 cannot be in a record.
bool isShownAsEscape(char16_t character)
{
    // A character that has no record byte gives false, so after a true result a caller may read
    // the byte from recordByteOf without testing it again.
    const std::optional<unsigned char> byte = recordByteOf(character);
    return byte && !isPrintable(*byte) && *byte != 0 && *byte != '\r' && *byte != '\n';
}

QString escapeGroup(char16_t character)
{
    // Call this only for a character that isShownAsEscape accepts, as the byte is read without a
    // test. The group makes a quantifier that follows cover the escape as a whole: a Tab with "+"
    // after it becomes "(?:<9>)+", where "<9>+" would repeat just the ">".
    const Shown shown = escapeOf(*recordByteOf(character));
    return QStringLiteral("(?:") + QLatin1String(shown.text, shown.length) + QLatin1Char(')');
}

bool isAsciiDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

bool isAsciiLetterOrDigit(QChar character)
{
    // The limit of 128 comes first because isLetterOrNumber also accepts letters and digits of
    // other scripts.
    return character.unicode() < 128 && character.isLetterOrNumber();
}

// Where a class that starts at `at` with "[" ends, past its "]"; -1 if it
// does not.
qsizetype classEnd(const QString &pattern, qsizetype at)
{
    // In "[^]a]" the steps below pass "^" at 1 and the member "]" at 2, so the "]" at 4 closes the
    // class and the result is 5.
    qsizetype i = at + 1;
    if (i < pattern.size() && pattern[i] == QLatin1Char('^'))
        ++i;
    // A "]" first is a member.
    if (i < pattern.size() && pattern[i] == QLatin1Char(']'))
        ++i;
    while (i < pattern.size()) {
        const QChar character = pattern[i];
        if (character == QLatin1Char('\\')) {
            // An escaped "]" does not close the class. With the backslash as the last character
            // this steps past the end, the loop stops and the result is -1.
            i += 2;
        } else if (character == QLatin1Char('[') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char(':')) {
            // A named set has a "]" of its own, which must not count as the end: in "[[:alpha:]x]"
            // the scan goes on at the "x", at 10, and the result is 12.
            const qsizetype close = pattern.indexOf(QLatin1String(":]"), i + 2);
            if (close < 0)
                return -1;
            i = close + 2;
        } else if (character == QLatin1Char(']')) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return -1;
}

// Where a group that starts at `at` with "(" ends, past its ")"; -1 if it
// does not.
qsizetype groupEnd(const QString &pattern, qsizetype at)
{
    int depth = 0;
    qsizetype i = at;
    // classEnd gives -1 for a class that is never closed; the test for i >= 0 turns that into a
    // group without an end.
    while (i >= 0 && i < pattern.size()) {
        const QChar character = pattern[i];
        if (character == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        // Parentheses in a class are plain members. In "(a[)]b)c" the class is skipped from 2 to
        // 5, so the ")" at 3 leaves the depth alone and the result is 7.
        if (character == QLatin1Char('[')) {
            i = classEnd(pattern, i);
            continue;
        }
        if (character == QLatin1Char('('))
            ++depth;
        else if (character == QLatin1Char(')') && --depth == 0)
            return i + 1;
        ++i;
    }
    return -1;
}

// The length of the quantifier at `at` (*, +, ?, {n}, {n,}, {n,m}, {,m},
// each maybe lazy or possessive), 0 if there is none.
qsizetype quantifierLength(const QString &pattern, qsizetype at)
{
    if (at >= pattern.size())
        return 0;
    qsizetype length = 0;
    const QChar character = pattern[at];
    if (character == QLatin1Char('*') || character == QLatin1Char('+') || character == QLatin1Char('?')) {
        length = 1;
    } else if (character == QLatin1Char('{')) {
        qsizetype i = at + 1;
        // Without a digit the braces are no quantifier, so "{}" and "{,}" give 0.
        bool digits = false;
        for (; i < pattern.size() && (isAsciiDigit(pattern[i]) || pattern[i] == QLatin1Char(',')); ++i)
            digits = digits || isAsciiDigit(pattern[i]);
        if (digits && i < pattern.size() && pattern[i] == QLatin1Char('}'))
            length = i + 1 - at;
    }
    // The mark for lazy or possessive belongs to the quantifier: "{2,5}?" has length 5 from the
    // braces and 6 with the "?".
    if (length > 0 && at + length < pattern.size() &&
        (pattern[at + length] == QLatin1Char('?') || pattern[at + length] == QLatin1Char('+')))
        ++length;
    return length;
}

// Escapes of one letter that stand for no character of their own: classes,
// assertions and control characters.
bool isOneLetterEscape(QChar letter)
{
    // The comparison heeds case. A letter missing here, such as the "x" of "\x41" or the "Q" of
    // "\Q", makes requiredLiteral give up, so leaving one out costs speed, while a wrong one added
    // could lose matches.
    return QStringLiteral("dDwWsShHvVRXbBAzZGKtnrfea").contains(letter);
}

} // namespace

// In a record file, the text is what typing it there gives.
std::optional<QByteArray> shownBytesOf(const QString &typed, TextFormat format, TextEncoding encoding)
{
    const std::optional<QByteArray> bytes =
        (format == TextFormat::Records ? TextEncoding::ofRecords() : encoding).encode(typed);
    if (bytes && format == TextFormat::Records)
        return recordTextOfInput(*bytes).value_or(*bytes);
    return bytes;
}

// One pass over the pattern, with `quoting` on between "\Q" and "\E". Quoted text is tested first
// because "[" and most escapes mean nothing special there.
QString shownPattern(const QString &pattern)
{
    QString shown;
    bool quoting = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar character = pattern[i];
        const bool escaped = character == QLatin1Char('\\') && i + 1 < pattern.size();
        if (quoting) {
            if (escaped && pattern[i + 1] == QLatin1Char('E')) {
                quoting = false;
                shown += QLatin1String("\\E");
                ++i;
            } else if (isShownAsEscape(character.unicode())) {
                // Inside a quotation the group would be read as plain characters, so the quotation
                // is closed before it and opened again after: "\Qa", a Tab and "b\E" become
                // "\Qa\E(?:<9>)\Qb\E".
                shown += QLatin1String("\\E") + escapeGroup(character.unicode()) + QLatin1String("\\Q");
            } else {
                shown += character;
            }
        } else if (character == QLatin1Char('[')) {
            // A class that never closes is copied up to the pattern's end, which leaves the error
            // for the expression engine to report. The last step is one short because the loop
            // adds one itself.
            const qsizetype end = classEnd(pattern, i);
            const qsizetype classLength = (end < 0 ? pattern.size() : end) - i;
            shown += pattern.mid(i, classLength);
            i += classLength - 1;
        } else if (escaped) {
            const QChar next = pattern[++i];
            // The "\Q" itself is copied by the last branch below. Where the escaped character
            // turns into a group, its backslash is dropped, as it would otherwise escape the
            // group's "(".
            quoting = next == QLatin1Char('Q');
            if (isShownAsEscape(next.unicode()))
                shown += escapeGroup(next.unicode());
            else
                shown += character + QString(next);
        } else if (isShownAsEscape(character.unicode())) {
            shown += escapeGroup(character.unicode());
        } else {
            shown += character;
        }
    }
    return shown;
}

// Only the top level is read: groups, classes, wildcards and quantified characters end the current
// run, and what is in doubt gives up with an empty result. In "ab+cde(x|y)?fg" the runs are "a",
// "cde" and "fg", so the result is "cde".
QString requiredLiteral(const QString &pattern)
{
    QString best;
    QString run;
    const auto endRun = [&] {
        // Of runs of equal length the first is kept.
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar character = pattern[i];
        // With a "|" at this level a match may need only one side. A ")" seen here closes nothing,
        // since groupEnd has passed the ones that belong to a group.
        if (character == QLatin1Char('|') || character == QLatin1Char(')'))
            return {};
        if (character == QLatin1Char('(') || character == QLatin1Char('[')) {
            // Of the groups that start with "(?" or "(*", only "(?:" is let through; others may
            // set options, look around or steer the engine, and so change what the runs outside
            // them mean.
            const bool special = character == QLatin1Char('(') && i + 1 < pattern.size() &&
                                 (pattern[i + 1] == QLatin1Char('*') ||
                                  (pattern[i + 1] == QLatin1Char('?') &&
                                   (i + 2 >= pattern.size() || pattern[i + 2] != QLatin1Char(':'))));
            i = special ? -1 : character == QLatin1Char('(') ? groupEnd(pattern, i) : classEnd(pattern, i);
            if (i < 0)
                return {};
            endRun();
            // The quantifier is skipped together with its group or class; left standing, it would
            // reach the test further down that gives up.
            i += quantifierLength(pattern, i);
            continue;
        }
        if (character == QLatin1Char('.') || character == QLatin1Char('^') || character == QLatin1Char('$')) {
            endRun();
            i += 1 + quantifierLength(pattern, i + 1);
            continue;
        }
        if (quantifierLength(pattern, i) > 0)
            return {};
        QString literal = character;
        qsizetype atom = 1;
        if (character == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size())
                return {};
            const QChar next = pattern[i + 1];
            // "\N" alone is a class and just ends the run, but "\N{" starts a longer escape whose
            // length is not worked out here, so it gives up.
            const bool namedCharacter = next == QLatin1Char('N') && i + 2 < pattern.size() &&
                                        pattern[i + 2] == QLatin1Char('{');
            if (isAsciiLetterOrDigit(next) && (namedCharacter || !isOneLetterEscape(next)))
                return {};
            if (isAsciiLetterOrDigit(next)) {
                endRun();
                i += 2 + quantifierLength(pattern, i + 2);
                continue;
            }
            literal = next;
            atom = 2;
        }
        // A character beyond the first plane takes two.
        if (literal.front().isHighSurrogate() && i + atom < pattern.size() && pattern[i + atom].isLowSurrogate())
            literal += pattern[i + atom++];
        // Even a character that must occur, as with "+", is left out together with its quantifier:
        // "abc+d" gives "ab".
        if (quantifierLength(pattern, i + atom) > 0) {
            endRun();
            i += atom + quantifierLength(pattern, i + atom);
            continue;
        }
        run += literal;
        i += atom;
    }
    endRun();
    return best;
}
