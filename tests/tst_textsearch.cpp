// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchpattern.h"
#include "textsearch.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A match as "start-end", or "none".
QString spanOf(const std::optional<TextMatch> &match)
{
    // Offsets count bytes, and the end is the byte after the match, so an empty match at 1 reads
    // "1-1".
    return match ? QStringLiteral("%1-%2").arg(match->start).arg(match->end) : QStringLiteral("none");
}

// Lays the text out in two parts, as an editor with a gap in its buffer holds it. The parts are
// views of the given bytes, so the text must outlive them, and the gap must lie from 0 to its
// size.
SplitText split(const QByteArray &text, qsizetype gap)
{
    return {QByteArrayView(text).first(gap), QByteArrayView(text).sliced(gap)};
}

// The format and encoding that a row's text is searched with, kept together so that they fit in
// one data column.
struct Kind
{
    TextFormat format;
    TextEncoding encoding;
};

const Kind records{TextFormat::Records, TextEncoding::windows1252()};
// Called latin1, but the encoding is Windows-1252.
const Kind latin1{TextFormat::PlainText, TextEncoding::windows1252()};
const Kind utf8{TextFormat::PlainText, TextEncoding::utf8()};

// Options as letters: c match case, w whole word, r regular expression.
SearchOptions optionsOf(const QString &letters)
{
    SearchOptions options;
    // Each option is set either way, so a letter left out means off, whatever the default is.
    options.matchCase = letters.contains(QLatin1Char('c'));
    options.wholeWord = letters.contains(QLatin1Char('w'));
    options.regularExpression = letters.contains(QLatin1Char('r'));
    return options;
}

// Every match from the start, in turn, as replacing them all finds them.
QStringList allMatches(const TextSearch &search, const SplitText &text)
{
    QStringList spans;
    // The matches are listed in the order in which the search reports them, and the tests compare
    // that order too.
    search.forEachMatch(text, 0, text.size(), [&](const TextMatch &match) { spans.append(spanOf(match)); });
    return spans;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void backward_data();
    void backward();
    void allMatchesInTurn_data();
    void allMatchesInTurn();
    void regularExpressionErrors();
    void expressionEngineGivesUp_data();
    void expressionEngineGivesUp();
    void progressIsToldAndMayStop_data();
    void progressIsToldAndMayStop();
    void regularExpressionSeesTheTextAsItIsNow();
    void replacement_data();
    void replacement();
    void shownPattern_data();
    void shownPattern();
    void requiredLiteral_data();
    void requiredLiteral();
    void largeTextAcrossTheGap();
    void utf8GroupsAcrossALargeText();
};

void TestTextSearch::find_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    // The byte offset where the search starts; a match before it must not be found.
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("found");

    // Record files: the text as shown.
    QTest::newRow("escape, not its look-alike") << records << "a<60>10>b<10>c"_ba << "<10>" << "" << 0
                                                << "9-13";
    // Here <60> stands for a < that is text, so <60>10> shows a typed <10> and is not the
    // line-feed escape. It starts at byte 6, after the real escape at 1 to 5.
    QTest::newRow("look-alike by its own escape") << records << "a<10>b<60>10>c"_ba << "<60>10>" << "" << 0
                                                  << "6-13";
    // The bytes "0>" also stand at 2, but those are the end of <10>, so the match is the one at 4.
    QTest::newRow("no match begins inside an escape") << records << "<10>0>"_ba << "0>" << "" << 0 << "4-6";
    QTest::newRow("no match ends inside an escape") << records << "x<12>"_ba << "<1" << "" << 0 << "none";
    // The < at 0 starts no escape and so counts as text; the one at 3 begins <60>, which the next
    // row must not find.
    QTest::newRow("a lone < is text") << records << "<a <60>1>"_ba << "<" << "" << 0 << "0-1";
    QTest::newRow("the start of an escape is no lone <") << records << "<a <60>1>"_ba << "<" << "" << 1
                                                         << "none";
    // The raw tab byte at 1 is passed over: in a record a typed Tab means the escape <9>, which is
    // at 3.
    QTest::newRow("typed Tab is its escape") << records << "a\tb<9>c"_ba << "\t" << "" << 0 << "3-6";
    QTest::newRow("typed e acute is its escape") << records << "caf<233>"_ba << QString::fromUtf8("é") << "c"
                                                 << 0 << "3-8";
    QTest::newRow("character no record holds") << records << "a<10>"_ba << QString::fromUtf8("✓") << "" << 0
                                               << "none";
    // The 133 between the brackets is part of one character, so the first match is the one after
    // it.
    QTest::newRow("digits of an escape are not text") << records << "<133>133"_ba << "133" << "" << 0 << "5-8";
    QTest::newRow("case folded") << records << "abc ABC"_ba << "abc" << "" << 1 << "4-7";
    QTest::newRow("case kept") << records << "ABC abc"_ba << "abc" << "c" << 0 << "4-7";
    QTest::newRow("whole word") << records << "cat catalog cat"_ba << "cat" << "w" << 1 << "12-15";
    // The match at 1 follows an x. The one at 8 stands between two <10> escapes, which count as
    // line feeds and not as digits or signs.
    QTest::newRow("whole word ends at a line-feed escape") << records << "xcat<10>cat<10>"_ba << "cat" << "w"
                                                           << 0 << "8-11";
    // <233> is the letter é, so the first "caf" goes on as "café" and is no whole word.
    QTest::newRow("whole word goes on over a letter's escape") << records << "caf<233> caf"_ba << "caf" << "w"
                                                               << 0 << "9-12";
    // The class applies to the digits of an escape as they are shown: <14> fails on its 4, and
    // <12> matches at 7.
    QTest::newRow("regex byte range") << records << "<9><14><12>"_ba << "<1[0-3]>" << "r" << 0 << "7-11";
    QTest::newRow("regex sees no match inside an escape") << records << "<15> 5"_ba << "\\d" << "r" << 0
                                                          << "5-6";
    QTest::newRow("regex typed Tab") << records << "a\tb<9>"_ba << "b\t" << "r" << 0 << "2-6";
    // The + repeats the whole escape and not just its closing bracket, so the match runs from 1
    // over <233> and the y to 7.
    QTest::newRow("regex escape as one unit") << records << "x<233>y"_ba << QString::fromUtf8("é+y") << "r"
                                              << 0 << "1-7";

    // Plain text.
    QTest::newRow("8-bit byte") << latin1 << "a\xe9 \xc9"_ba << QString::fromUtf8("é") << "c" << 0 << "1-2";
    // É and é are folded as the bytes 0xC9 and 0xE9, and T as t, so the first two bytes match.
    QTest::newRow("8-bit case folded") << latin1 << "\xc9t\xe9"_ba << QString::fromUtf8("éT") << "" << 0
                                       << "0-2";
    // ✓ has no byte in this encoding, so it cannot occur; that is no match rather than an error.
    QTest::newRow("8-bit character it cannot hold") << latin1 << "abc"_ba << QString::fromUtf8("✓") << ""
                                                    << 0 << "none";
    QTest::newRow("utf-8 character") << utf8 << "x \xc3\xa9t\xc3\xa9"_ba << QString::fromUtf8("été") << "c"
                                     << 0 << "2-7";
    QTest::newRow("utf-8 case folded beyond ascii") << utf8 << "\xc3\x89T\xc3\x89"_ba
                                                    << QString::fromUtf8("été") << "" << 0 << "0-5";
    // The t at 2 stands between two é and so inside a word; reading their bytes as non-letters
    // would wrongly find it.
    QTest::newRow("utf-8 whole word with letters beyond ascii") << utf8 << "\xc3\xa9t\xc3\xa9 t"_ba << "t"
                                                                << "w" << 0 << "6-7";
    QTest::newRow("utf-8 regex character class") << utf8 << "ab\xe2\x9c\x93"_ba << "[^a-z]" << "r" << 0
                                                 << "2-5";
    // The emoji is four bytes but two UTF-16 units, so a unit offset of 2 has to come back as byte
    // 4.
    QTest::newRow("utf-8 regex after a character outside the first plane")
        << utf8 << "\xf0\x9f\x98\x80x"_ba << "x" << "r" << 0 << "4-5";
    // \s would match CR and LF too, but a match may not leave its line, so it ends at 2.
    QTest::newRow("regex stays in its line") << latin1 << "ab\r\ncd"_ba << "b\\s*" << "r" << 0 << "1-2";
    QTest::newRow("regex line start") << latin1 << "xa\nab"_ba << "^a" << "r" << 0 << "3-4";
    QTest::newRow("regex line end before CR LF") << latin1 << "ab\r\nab"_ba << "b$" << "r" << 0 << "1-2";
    // Starting at 1 does not make 1 the start of a line: ^ still looks at the real line.
    QTest::newRow("regex from the middle of a line") << latin1 << "aaa"_ba << "^a" << "r" << 1 << "none";
    QTest::newRow("regex with a literal run") << latin1 << "id 12 name 34"_ba << "name \\d+" << "r" << 0
                                              << "6-13";
    QTest::newRow("regex case folded with a literal run") << latin1 << "x NAME 7"_ba << "name \\d" << "r" << 0
                                                          << "2-8";
    // The b1 at 1 follows an a, so the search has to go on to the b1 at 4.
    QTest::newRow("regex whole word") << latin1 << "ab1 b1"_ba << "b\\d" << "rw" << 0 << "4-6";
    QTest::newRow("empty match") << latin1 << "ab"_ba << "x*" << "r" << 1 << "1-1";
    QTest::newRow("empty text") << latin1 << QByteArray() << "a" << "" << 0 << "none";
    // An empty search finds nothing, although an empty string would fit at each position.
    QTest::newRow("empty search") << latin1 << "abc"_ba << "" << "" << 0 << "none";
}

// Whatever part of the text lies before the gap, the result is the same.
void TestTextSearch::find()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, text);
    QFETCH(QString, typed);
    QFETCH(QString, options);
    QFETCH(int, from);
    QFETCH(QString, found);

    const TextSearch search(typed, optionsOf(options), kind.format, kind.encoding);
    QCOMPARE(search.error(), QString());
    // Both ends are included, so the text also lies once wholly after the gap and once wholly
    // before it, and the gap falls inside the match in between.
    for (qsizetype gap = 0; gap <= text.size(); ++gap)
        QCOMPARE(spanOf(search.findForward(split(text, gap), from, text.size())), found);
}

void TestTextSearch::backward_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    // A match has to end at or before this offset.
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("found");

    // The last "ab" ends at 8, past the limit of 7, so the one at 3 is the answer.
    QTest::newRow("last before") << latin1 << "ab ab ab"_ba << "ab" << "" << 7 << "3-5";
    QTest::newRow("overlapping") << latin1 << "aaaa"_ba << "aa" << "" << 4 << "2-4";
    QTest::newRow("escape") << records << "<10>x<10>"_ba << "<10>" << "" << 8 << "0-4";
    QTest::newRow("none") << records << "<60>10>"_ba << "<10>" << "" << 7 << "none";
    // Going back, the match nearest the end wins: 1-3, where a forward search would take 0-2.
    QTest::newRow("regex overlapping") << latin1 << "aaa"_ba << "aa" << "r" << 3 << "1-3";
    // The two lines nearer the end hold no digit, so the search has to go back over them to the
    // first.
    QTest::newRow("regex on an earlier line") << latin1 << "a1\nb\nc"_ba << "\\d" << "r" << 6 << "1-2";
    QTest::newRow("regex whole word") << latin1 << "x1 xx1"_ba << "x\\d" << "rw" << 6 << "0-2";
    // Position 3, between CR and LF, lies nearer to the limit but counts as inside the line break;
    // the line ends at 2.
    QTest::newRow("regex line end, not inside CR LF") << latin1 << "ab\r\ncd"_ba << "$" << "r" << 4 << "2-2";
    QTest::newRow("regex line end of the last line") << latin1 << "ab\r\ncd"_ba << "$" << "r" << 6 << "6-6";
    QTest::newRow("regex no line after the last line break") << latin1 << "ab\r\n"_ba << "$" << "r" << 4 << "2-2";
    // 6 lies after the last break and 5 inside it, so the nearest place is 4, the empty second
    // line.
    QTest::newRow("regex empty match, not inside CR LF") << latin1 << "ab\r\n\r\n"_ba << "x*" << "r" << 6
                                                         << "4-4";
}

void TestTextSearch::backward()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, text);
    QFETCH(QString, typed);
    QFETCH(QString, options);
    QFETCH(int, to);
    QFETCH(QString, found);

    const TextSearch search(typed, optionsOf(options), kind.format, kind.encoding);
    for (qsizetype gap = 0; gap <= text.size(); ++gap)
        QCOMPARE(spanOf(search.findBackward(split(text, gap), 0, to)), found);
}

void TestTextSearch::allMatchesInTurn_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("spans");

    // The second match starts where the first ended; the fifth a is left over.
    QTest::newRow("not overlapping") << latin1 << "aaaaa"_ba << "aa" << ""
                                     << QStringList{QStringLiteral("0-2"), QStringLiteral("2-4")};
    // After the x matched at 0-1, the empty match at 1 still counts, and so does the one at the
    // end of the text. The search then has to move on by itself, as an empty match does not
    // advance it.
    QTest::newRow("empty matches once each") << latin1 << "xa"_ba << "x*" << "r"
                                             << QStringList{QStringLiteral("0-1"), QStringLiteral("1-1"),
                                                            QStringLiteral("2-2")};
    QTest::newRow("each line start") << latin1 << "a\r\nb\nc"_ba << "^" << "r"
                                     << QStringList{QStringLiteral("0-0"), QStringLiteral("3-3"),
                                                    QStringLiteral("5-5")};
    QTest::newRow("no line after the last line break") << latin1 << "a\n"_ba << "^" << "r"
                                                       << QStringList{QStringLiteral("0-0")};
    // The middle part shows a typed <10> as text and is skipped; the real escapes are at 0 and 11.
    QTest::newRow("escapes") << records << "<10><60>10><13>"_ba << "<1[0-3]>" << "r"
                             << QStringList{QStringLiteral("0-4"), QStringLiteral("11-15")};

    // Line breaks stay whole: nothing starts or ends between a CR and its
    // LF, and the empty row after a final line break is no line.
    const auto spans = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *span : list)
            result.append(QLatin1String(span));
        return result;
    };
    QTest::newRow("line ends before CR LF") << latin1 << "one\r\ntwo\r\n"_ba << "$" << "r" << spans({"3-3", "8-8"});
    QTest::newRow("line ends before LF") << latin1 << "one\ntwo\n"_ba << "$" << "r" << spans({"3-3", "7-7"});
    QTest::newRow("line ends before a lone CR") << latin1 << "one\rtwo\r"_ba << "$" << "r" << spans({"3-3", "7-7"});
    QTest::newRow("line end of a last line without a break")
        << latin1 << "one\r\ntwo"_ba << "$" << "r" << spans({"3-3", "8-8"});
    // The empty lines start at 3, ended by CR LF, and at 5, ended by a single LF.
    QTest::newRow("empty lines") << latin1 << "a\r\n\r\n\nb\r\n"_ba << "^$" << "r" << spans({"3-3", "5-5"});
    QTest::newRow("line starts after CR LF") << latin1 << "one\r\ntwo\r\n"_ba << "^" << "r" << spans({"0-0", "5-5"});
    QTest::newRow("line starts after a lone CR") << latin1 << "a\rb\r"_ba << "^" << "r" << spans({"0-0", "2-2"});
    // Position 3 is skipped as it lies inside CR LF, and 7 because no line follows the last break.
    QTest::newRow("empty matches step over CR LF")
        << latin1 << "ab\r\nc\r\n"_ba << "x*" << "r" << spans({"0-0", "1-1", "2-2", "4-4", "5-5"});
    // A lone CR is a whole line break, so both the place before it, 1, and the one after it, 2,
    // count.
    QTest::newRow("empty matches at a lone CR") << latin1 << "a\rb"_ba << "x*" << "r"
                                                << spans({"0-0", "1-1", "2-2", "3-3"});
    QTest::newRow("word boundaries") << latin1 << "ab\r\ncd\r\n"_ba << "\\b" << "r"
                                     << spans({"0-0", "2-2", "4-4", "6-6"});
    // The lookbehind also fits at 2, after the first CR, but that is inside CR LF; only the place
    // after the lone CR is left.
    QTest::newRow("after a CR is inside CR LF") << latin1 << "a\r\nb\rc"_ba << "(?<=\r)" << "r" << spans({"5-5"});
    QTest::newRow("before an LF is inside CR LF") << latin1 << "a\r\nb\nc"_ba << "(?=\n)" << "r"
                                                  << spans({"4-4"});
    // Each word gives its own match and then an empty one at its end, 2 and 6; the next match
    // begins on the next line.
    QTest::newRow("non-empty matches keep off the break")
        << latin1 << "ab\r\ncd\r\n"_ba << "\\w*" << "r" << spans({"0-2", "2-2", "4-6", "6-6"});
    QTest::newRow("utf-8 line ends") << utf8 << "\xc3\xa9\r\n\xc3\xa9\r\n"_ba << "$" << "r"
                                     << spans({"2-2", "6-6"});
    // <13> is an escape in the text and no line break, so the first line ends at 7, after it.
    QTest::newRow("record line ends") << records << "one<13>\r\ntwo\r\n"_ba << "$" << "r"
                                      << spans({"7-7", "12-12"});
    QTest::newRow("record empty matches") << records << "a\r\n\r\n"_ba << "x*" << "r"
                                          << spans({"0-0", "1-1", "3-3"});
}

void TestTextSearch::allMatchesInTurn()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, text);
    QFETCH(QString, typed);
    QFETCH(QString, options);
    QFETCH(QStringList, spans);

    const TextSearch search(typed, optionsOf(options), kind.format, kind.encoding);
    for (qsizetype gap = 0; gap <= text.size(); ++gap)
        QCOMPARE(allMatches(search, split(text, gap)), spans);
}

void TestTextSearch::regularExpressionErrors()
{
    const TextSearch broken(QStringLiteral("a(b"), optionsOf(QStringLiteral("r")), TextFormat::PlainText,
                            TextEncoding::windows1252());
    QVERIFY(!broken.error().isEmpty());
    const QByteArray text = "a(b"_ba;
    // A search with an error still answers, with no match, and does not throw.
    QCOMPARE(spanOf(broken.findForward(split(text, 0), 0, text.size())), QStringLiteral("none"));
    // Without the r option the bracket is an ordinary character, so the same text is valid and
    // found.
    const TextSearch plain(QStringLiteral("a(b"), optionsOf(QString()), TextFormat::PlainText, TextEncoding::windows1252());
    QCOMPARE(plain.error(), QString());
    QCOMPARE(spanOf(plain.findForward(split(text, 0), 0, text.size())), QStringLiteral("0-3"));
}

void TestTextSearch::expressionEngineGivesUp_data()
{
    QTest::addColumn<QString>("search");
    QTest::newRow("forward") << "forward";
    QTest::newRow("backward") << "backward";
    QTest::newRow("every match") << "every match";
}

// Each way through the text says that the engine gave up, never that there
// is no match: the second line holds one.
void TestTextSearch::expressionEngineGivesUp()
{
    QFETCH(QString, search);
    // The 40 letters and their CR LF put the second line at 42. The first line has no b or c after
    // its letters, and the nested + lets the engine split them in a huge number of ways before it
    // can say so.
    const QByteArray text = QByteArray(40, 'a') + "\r\nab\r\n";
    const TextSearch expression(QStringLiteral("(a+)+[bc]"), optionsOf(QStringLiteral("r")), TextFormat::PlainText,
                                TextEncoding::windows1252());
    // The expression itself is valid; giving up shows only while searching, as an exception.
    QCOMPARE(expression.error(), QString());
    const SplitText parts = split(text, 7);
    if (search == QLatin1String("forward"))
        QVERIFY_THROWS_EXCEPTION(ExpressionTooComplex, expression.findForward(parts, 0, text.size()));
    else if (search == QLatin1String("backward"))
        QVERIFY_THROWS_EXCEPTION(ExpressionTooComplex, expression.findBackward(parts, 0, text.size()));
    else
        QVERIFY_THROWS_EXCEPTION(ExpressionTooComplex, allMatches(expression, parts));
    // Where the engine does not give up, the match is found.
    QCOMPARE(spanOf(expression.findForward(parts, 42, text.size())), QStringLiteral("42-44"));
}

void TestTextSearch::progressIsToldAndMayStop_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("search");

    QTest::newRow("plain, every match") << "12" << "" << "every match";
    // Each 1 is followed by a 2 and is no whole word, so the search has to refuse candidates
    // through the whole text without finding a match.
    QTest::newRow("plain, none standing") << "1" << "w" << "forward";
    QTest::newRow("plain, backward") << "1" << "w" << "backward";
    QTest::newRow("expression, every match") << "(\\d)(\\d)" << "r" << "every match";
    QTest::newRow("expression, none standing") << "\\d" << "rw" << "forward";
    QTest::newRow("expression, backward") << "\\d" << "rw" << "backward";
}

// A search through a large text tells where it has got to, going one way,
// from its start to its end; what the progress throws stops it.
void TestTextSearch::progressIsToldAndMayStop()
{
    QFETCH(QString, typed);
    QFETCH(QString, options);
    QFETCH(QString, search);

    QByteArray text;
    // The shift binds before the comparison, so the text grows to at least 2 MiB, large enough for
    // several reports of progress.
    while (text.size() < 2 << 20)
        text += "12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12\r\n";
    const SplitText parts = split(text, text.size() / 3);
    const TextSearch textSearch(typed, optionsOf(options), TextFormat::PlainText, TextEncoding::windows1252());
    const bool backward = search == QLatin1String("backward");
    // Runs the search that the row names with the given progress. The two that look for one match
    // also check that there is none, so they have gone through the whole text.
    const auto run = [&](const SearchProgress &progress) {
        if (search == QLatin1String("every match"))
            textSearch.forEachMatch(parts, 0, text.size(), [](const TextMatch &) {}, progress);
        else if (backward)
            QCOMPARE(spanOf(textSearch.findBackward(parts, 0, text.size(), progress)), QStringLiteral("none"));
        else
            QCOMPARE(spanOf(textSearch.findForward(parts, 0, text.size(), true, progress)), QStringLiteral("none"));
    };

    QList<qsizetype> told;
    run([&](qsizetype position) { told.append(position); });
    QVERIFY(told.size() > 4);
    QList<qsizetype> inOrder = told;
    // The sorted copy runs down for a backward search and up for the others. Equal neighbours
    // pass, but a step the other way would make the lists differ.
    std::sort(inOrder.begin(), inOrder.end(), [&](qsizetype a, qsizetype b) { return backward ? a > b : a < b; });
    QCOMPARE(told, inOrder);
    QVERIFY(told.constFirst() >= 0 && told.constLast() <= text.size());

    // A type of its own, so that only the exception thrown by the progress itself satisfies the
    // check.
    struct Stopped
    {
    };
    int toldBeforeStop = 0;
    // The exception thrown at the second report has to come out of the search unchanged.
    QVERIFY_THROWS_EXCEPTION(Stopped, run([&](qsizetype) {
                                 if (++toldBeforeStop == 2)
                                     throw Stopped();
                             }));
    // A count of 3 would mean that the search had gone on after the exception.
    QCOMPARE(toldBeforeStop, 2);
}

// A text changed where it lies, as a replacement changes the editor's, is
// read again by the next search.
void TestTextSearch::regularExpressionSeesTheTextAsItIsNow()
{
    QByteArray text("ab ab"); // bytes of its own, which the search reads where they lie
    const SplitText parts = split(text, 2);
    const TextSearch search(QStringLiteral("a."), optionsOf(QStringLiteral("r")), TextFormat::PlainText,
                            TextEncoding::windows1252());
    QCOMPARE(spanOf(search.findForward(parts, 0, text.size())), QStringLiteral("0-2"));
    // The array shares its bytes with no other, so data() does not move them, and the two parts
    // still look at the bytes changed here.
    char *data = text.data();
    data[0] = 'x';
    // The text now reads "xb ab". The same search object must not answer from what it read before,
    // or it would give 0-2 again.
    QCOMPARE(spanOf(search.findForward(parts, 0, text.size())), QStringLiteral("3-5"));
}

void TestTextSearch::replacement_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("with");
    // The bytes that take the place of the one match, not the whole text after replacing.
    QTest::addColumn<QByteArray>("replaced");

    // In a record a typed Tab has to go in as the escape <9>, not as a raw tab byte.
    QTest::newRow("record Tab") << records << "a b"_ba << " " << "" << "\t" << "<9>"_ba;
    QTest::newRow("record e acute") << records << "cafe"_ba << "e" << "" << QString::fromUtf8("é")
                                    << "<233>"_ba;
    QTest::newRow("8-bit") << latin1 << "cafe"_ba << "e" << "" << QString::fromUtf8("é")
                           << "\xe9"_ba;
    QTest::newRow("utf-8") << utf8 << "cafe"_ba << "e" << "" << QString::fromUtf8("é")
                           << "\xc3\xa9"_ba;
    // The replacement reads \2, \\, \1, \0. Group 2 gives 12, the doubled backslash a single one,
    // group 1 gives x, and \0 the whole match x=12.
    QTest::newRow("groups") << latin1 << "x=12"_ba << "(\\w)=(\\d+)" << "r" << "\\2\\\\\\1\\0"
                            << "12\\xx=12"_ba;
    QTest::newRow("no groups without regex") << latin1 << "x"_ba << "x" << "" << "\\1" << "\\1"_ba;
}

void TestTextSearch::replacement()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, text);
    QFETCH(QString, typed);
    QFETCH(QString, options);
    QFETCH(QString, with);
    QFETCH(QByteArray, replaced);

    const SearchOptions searchOptions = optionsOf(options);
    const TextSearch search(typed, searchOptions, kind.format, kind.encoding);
    // With the gap after the first byte, the match x=12 lies across it, so its groups have to be
    // read from both parts.
    const SplitText parts = split(text, 1);
    const std::optional<TextMatch> match = search.findForward(parts, 0, text.size());
    // The match is dereferenced below, so a missing one has to end the row here.
    QVERIFY(match);
    const Replacement replacement(with, searchOptions.regularExpression, kind.format, kind.encoding);
    QCOMPARE(replacement.error(), QString());
    QCOMPARE(replacement.textFor(parts, *match), replaced);
}

void TestTextSearch::shownPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // The escape is put in a group so that a quantifier after it would repeat all of <9>, not only
    // the bracket.
    QTest::newRow("tab") << "a\tb" << "a(?:<9>)b";
    // The backslash goes with the letter it escaped; kept, it would apply to the bracket of the
    // new group.
    QTest::newRow("escaped e acute") << QString::fromUtf8("\\é+") << "(?:<233>)+";
    // A class stands for one character and cannot hold an escape of several, so it is left as
    // typed.
    QTest::newRow("in a class") << QString::fromUtf8("[é\t]") << QString::fromUtf8("[é\t]");
    // Between \Q and \E the group would be read as plain text, so quoting is closed before it and
    // opened again after it.
    QTest::newRow("quoted") << "\\Q\t\\E" << "\\Q\\E(?:<9>)\\Q\\E";
    QTest::newRow("printable") << "<1[0-3]>" << "<1[0-3]>";
}

void TestTextSearch::shownPattern()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The leading :: is needed because within this class the plain name means the test slot.
    QCOMPARE(::shownPattern(typed), shown);
}

void TestTextSearch::requiredLiteral_data()
{
    QTest::addColumn<QString>("pattern");
    // A text that each match must contain; empty where none can be given.
    QTest::addColumn<QString>("literal");

    // Both "ab" and "name" are required, and the longer one is given.
    QTest::newRow("longest run") << "ab\\d+name" << "name";
    // The ? lets the d be absent, so it ends the run before it, and "abc" is longer than the "e"
    // left after it.
    QTest::newRow("quantified character is not required") << "abcd?e" << "abc";
    QTest::newRow("counted quantifier") << "x{2}yz" << "yz";
    // No count follows the brace, so it is an ordinary character and stays in the run.
    QTest::newRow("brace that is text") << "a{b" << "a{b";
    QTest::newRow("escaped character") << "a\\.b" << "a.b";
    // What stands inside a group is not used, although this one must occur at least once.
    QTest::newRow("group") << "(abc)+de" << "de";
    QTest::newRow("class") << "<1[0-3]>" << "<1";
    // A match needs only one of the two sides, so neither is required.
    QTest::newRow("alternatives") << "abc|de" << "";
    QTest::newRow("options") << "(?i)abc" << "";
    // An escape written as a number gives up the whole pattern, even the "bc" after it.
    QTest::newRow("hexadecimal character") << "\\x41bc" << "";
    QTest::newRow("quoting") << "\\Qa.b\\E" << "";
}

void TestTextSearch::requiredLiteral()
{
    QFETCH(QString, pattern);
    QFETCH(QString, literal);
    QCOMPARE(::requiredLiteral(pattern), literal);
}

// A text of many lines, split near its middle, searched for what lies
// past the gap and across it, plain and as an expression, both ways.
void TestTextSearch::largeTextAcrossTheGap()
{
    QByteArray text;
    for (int line = 0; line < 50000; ++line)
        text += "record " + QByteArray::number(line) + " <10> text\r\n";
    const qsizetype target = text.indexOf("record 31415 ");
    // The gap falls after "rec", inside the only match, which therefore has to be put together
    // from both parts.
    const SplitText parts = split(text, target + 3);
    for (const char *options : {"", "c", "r", "rc"}) {
        const TextSearch search(QStringLiteral("RECORD 31415 "), optionsOf(QLatin1String(options)),
                                TextFormat::Records, TextEncoding::windows1252());
        // The text has "record" in small letters, so with the case kept the capitals match
        // nowhere, and both directions have to go through all 50000 lines.
        const QString expected = QLatin1String(options).contains(QLatin1Char('c'))
                                     ? QStringLiteral("none")
                                     : QStringLiteral("%1-%2").arg(target).arg(target + 13);
        QCOMPARE(spanOf(search.findForward(parts, 0, text.size())), expected);
        QCOMPARE(spanOf(search.findBackward(parts, 0, text.size())), expected);
    }
}

// Characters of one to four bytes, two units for some, between numbers
// throughout a text of many lines, some of them long: every number is
// found where its bytes are, its groups too, before and after the gap.
void TestTextSearch::utf8GroupsAcrossALargeText()
{
    // The last piece is a byte that no UTF-8 text can hold; it still has to count as one byte, or
    // the offsets of the numbers after it would be wrong.
    const QByteArray pieces[] = {"a", "\xc3\xa9", "\xe2\x9c\x93", "\xf0\x9f\x98\x80", " ", "\xff"};
    QRandomGenerator random(11);
    QByteArray text;
    QStringList expected;
    while (text.size() < 600000) {
        // At least one piece stands before each number, so two numbers do not run together into
        // one.
        for (int n = random.bounded(1, 40); n > 0; --n)
            text += pieces[random.bounded(int(std::size(pieces)))];
        // From 10 to 99999, so there are at least two digits, one for each group of the
        // expression.
        const QByteArray number = QByteArray::number(random.bounded(10, 100000));
        // Noted before the number is added, when the size of the text is the offset where it will
        // start.
        expected.append(QStringLiteral("%1-%2").arg(text.size()).arg(text.size() + number.size()));
        text += number;
        if (random.bounded(20) == 0)
            text += "\r\n";
    }
    const TextSearch search(QStringLiteral("(\\d)(\\d+)"), optionsOf(QStringLiteral("r")), TextFormat::PlainText,
                            TextEncoding::utf8());
    // Puts the first digit last: 12345 becomes 23451.
    const Replacement swap(QStringLiteral("\\2\\1"), true, TextFormat::PlainText, TextEncoding::utf8());
    // A gap at 0 puts all the text in the second part; one in the middle may fall anywhere, even
    // inside a character.
    for (const qsizetype gap : {qsizetype(0), text.size() / 2}) {
        const SplitText parts = split(text, gap);
        QStringList spans;
        QByteArray result;
        qsizetype copied = 0;
        search.forEachMatch(parts, 0, text.size(), [&](const TextMatch &match) {
            spans.append(spanOf(match));
            // Copies what lies between the last match and this one, then the new text. This relies
            // on matches coming in order and not overlapping.
            result += text.sliced(copied, match.start - copied) + swap.textFor(parts, match);
            copied = match.end;
        });
        result += text.sliced(copied);
        QCOMPARE(spans, expected);
        // The expected text is made without the search, by finding runs of digits byte by byte.
        QByteArray swapped = text;
        for (qsizetype at = 0; at < swapped.size();) {
            // The cast is needed because isdigit takes no negative values, which bytes from 0x80
            // up are where char is signed.
            if (!std::isdigit(static_cast<unsigned char>(swapped[at]))) {
                ++at;
                continue;
            }
            qsizetype end = at;
            while (end < swapped.size() && std::isdigit(static_cast<unsigned char>(swapped[end])))
                ++end;
            const QByteArray digits = swapped.sliced(at, end - at);
            // The digits only change places, so the length stays the same and end still marks
            // where the run stops.
            swapped.replace(at, end - at, digits.sliced(1) + digits.first(1));
            at = end;
        }
        QVERIFY(result == swapped);
    }
}

// The searches need no event loop, so no application object is made.
QTEST_APPLESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
