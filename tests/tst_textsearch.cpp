#include "searchpattern.h"
#include "textsearch.h"

#include <QtTest>

namespace {

// A match as "start-end", or "none".
QString spanOf(const std::optional<TextMatch> &match)
{
    return match ? QStringLiteral("%1-%2").arg(match->start).arg(match->end) : QStringLiteral("none");
}

SplitText split(const QByteArray &text, qsizetype gap)
{
    return {QByteArrayView(text).first(gap), QByteArrayView(text).sliced(gap)};
}

struct Kind
{
    TextFormat format;
    TextEncoding encoding;
};

const Kind records{TextFormat::Records, TextEncoding::EightBit};
const Kind latin1{TextFormat::PlainText, TextEncoding::EightBit};
const Kind utf8{TextFormat::PlainText, TextEncoding::Utf8};

// Options as letters: c match case, w whole word, r regular expression.
SearchOptions optionsOf(const QString &letters)
{
    SearchOptions options;
    options.matchCase = letters.contains(QLatin1Char('c'));
    options.wholeWord = letters.contains(QLatin1Char('w'));
    options.regularExpression = letters.contains(QLatin1Char('r'));
    return options;
}

// Every match from the start, in turn, as replacing them all finds them.
QStringList allMatches(const TextSearch &search, const SplitText &text)
{
    QStringList spans;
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
    void regularExpressionSeesTheTextAsItIsNow();
    void replacement_data();
    void replacement();
    void shownPattern_data();
    void shownPattern();
    void requiredLiteral_data();
    void requiredLiteral();
    void largeTextAcrossTheGap();
};

void TestTextSearch::find_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("found");

    // Record files: the text as shown.
    QTest::newRow("escape, not its look-alike") << records << QByteArray("a<60>10>b<10>c") << "<10>" << "" << 0
                                                << "9-13";
    QTest::newRow("look-alike by its own escape") << records << QByteArray("a<10>b<60>10>c") << "<60>10>" << "" << 0
                                                  << "6-13";
    QTest::newRow("no match begins inside an escape") << records << QByteArray("<10>0>") << "0>" << "" << 0 << "4-6";
    QTest::newRow("no match ends inside an escape") << records << QByteArray("x<12>") << "<1" << "" << 0 << "none";
    QTest::newRow("a lone < is text") << records << QByteArray("<a <60>1>") << "<" << "" << 0 << "0-1";
    QTest::newRow("the start of an escape is no lone <") << records << QByteArray("<a <60>1>") << "<" << "" << 1
                                                         << "none";
    QTest::newRow("typed Tab is its escape") << records << QByteArray("a\tb<9>c") << "\t" << "" << 0 << "3-6";
    QTest::newRow("typed e acute is its escape") << records << QByteArray("caf<233>") << QString::fromUtf8("é") << "c"
                                                 << 0 << "3-8";
    QTest::newRow("character no record holds") << records << QByteArray("a<10>") << QString::fromUtf8("✓") << "" << 0
                                               << "none";
    QTest::newRow("digits of an escape are not text") << records << QByteArray("<133>133") << "133" << "" << 0 << "5-8";
    QTest::newRow("case folded") << records << QByteArray("abc ABC") << "abc" << "" << 1 << "4-7";
    QTest::newRow("case kept") << records << QByteArray("ABC abc") << "abc" << "c" << 0 << "4-7";
    QTest::newRow("whole word") << records << QByteArray("cat catalog cat") << "cat" << "w" << 1 << "12-15";
    QTest::newRow("whole word ends at a line-feed escape") << records << QByteArray("xcat<10>cat<10>") << "cat" << "w"
                                                           << 0 << "8-11";
    QTest::newRow("whole word goes on over a letter's escape") << records << QByteArray("caf<233> caf") << "caf" << "w"
                                                               << 0 << "9-12";
    QTest::newRow("regex byte range") << records << QByteArray("<9><14><12>") << "<1[0-3]>" << "r" << 0 << "7-11";
    QTest::newRow("regex sees no match inside an escape") << records << QByteArray("<15> 5") << "\\d" << "r" << 0
                                                          << "5-6";
    QTest::newRow("regex typed Tab") << records << QByteArray("a\tb<9>") << "b\t" << "r" << 0 << "2-6";
    QTest::newRow("regex escape as one unit") << records << QByteArray("x<233>y") << QString::fromUtf8("é+y") << "r"
                                              << 0 << "1-7";

    // Plain text.
    QTest::newRow("8-bit byte") << latin1 << QByteArray("a\xe9 \xc9") << QString::fromUtf8("é") << "c" << 0 << "1-2";
    QTest::newRow("8-bit case folded") << latin1 << QByteArray("\xc9t\xe9") << QString::fromUtf8("éT") << "" << 0
                                       << "0-2";
    QTest::newRow("8-bit character it cannot hold") << latin1 << QByteArray("abc") << QString::fromUtf8("✓") << ""
                                                    << 0 << "none";
    QTest::newRow("utf-8 character") << utf8 << QByteArray("x \xc3\xa9t\xc3\xa9") << QString::fromUtf8("été") << "c"
                                     << 0 << "2-7";
    QTest::newRow("utf-8 case folded beyond ascii") << utf8 << QByteArray("\xc3\x89T\xc3\x89")
                                                    << QString::fromUtf8("été") << "" << 0 << "0-5";
    QTest::newRow("utf-8 whole word with letters beyond ascii") << utf8 << QByteArray("\xc3\xa9t\xc3\xa9 t") << "t"
                                                                << "w" << 0 << "6-7";
    QTest::newRow("utf-8 regex character class") << utf8 << QByteArray("ab\xe2\x9c\x93") << "[^a-z]" << "r" << 0
                                                 << "2-5";
    QTest::newRow("utf-8 regex after a character outside the first plane")
        << utf8 << QByteArray("\xf0\x9f\x98\x80x") << "x" << "r" << 0 << "4-5";
    QTest::newRow("regex stays in its line") << latin1 << QByteArray("ab\r\ncd") << "b\\s*" << "r" << 0 << "1-2";
    QTest::newRow("regex line start") << latin1 << QByteArray("xa\nab") << "^a" << "r" << 0 << "3-4";
    QTest::newRow("regex line end before CR LF") << latin1 << QByteArray("ab\r\nab") << "b$" << "r" << 0 << "1-2";
    QTest::newRow("regex from the middle of a line") << latin1 << QByteArray("aaa") << "^a" << "r" << 1 << "none";
    QTest::newRow("regex with a literal run") << latin1 << QByteArray("id 12 name 34") << "name \\d+" << "r" << 0
                                              << "6-13";
    QTest::newRow("regex case folded with a literal run") << latin1 << QByteArray("x NAME 7") << "name \\d" << "r" << 0
                                                          << "2-8";
    QTest::newRow("regex whole word") << latin1 << QByteArray("ab1 b1") << "b\\d" << "rw" << 0 << "4-6";
    QTest::newRow("empty match") << latin1 << QByteArray("ab") << "x*" << "r" << 1 << "1-1";
    QTest::newRow("empty text") << latin1 << QByteArray() << "a" << "" << 0 << "none";
    QTest::newRow("empty search") << latin1 << QByteArray("abc") << "" << "" << 0 << "none";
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
    for (qsizetype gap = 0; gap <= text.size(); ++gap)
        QCOMPARE(spanOf(search.findForward(split(text, gap), from, text.size())), found);
}

void TestTextSearch::backward_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("found");

    QTest::newRow("last before") << latin1 << QByteArray("ab ab ab") << "ab" << "" << 7 << "3-5";
    QTest::newRow("overlapping") << latin1 << QByteArray("aaaa") << "aa" << "" << 4 << "2-4";
    QTest::newRow("escape") << records << QByteArray("<10>x<10>") << "<10>" << "" << 8 << "0-4";
    QTest::newRow("none") << records << QByteArray("<60>10>") << "<10>" << "" << 7 << "none";
    QTest::newRow("regex overlapping") << latin1 << QByteArray("aaa") << "aa" << "r" << 3 << "1-3";
    QTest::newRow("regex on an earlier line") << latin1 << QByteArray("a1\nb\nc") << "\\d" << "r" << 6 << "1-2";
    QTest::newRow("regex whole word") << latin1 << QByteArray("x1 xx1") << "x\\d" << "rw" << 6 << "0-2";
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

    QTest::newRow("not overlapping") << latin1 << QByteArray("aaaaa") << "aa" << "" << QStringList{"0-2", "2-4"};
    QTest::newRow("empty matches once each") << latin1 << QByteArray("xa") << "x*" << "r"
                                             << QStringList{"0-1", "1-1", "2-2"};
    QTest::newRow("each line start") << latin1 << QByteArray("a\r\nb\nc") << "^" << "r"
                                     << QStringList{"0-0", "3-3", "5-5"};
    QTest::newRow("no line after the last line break") << latin1 << QByteArray("a\n") << "^" << "r"
                                                       << QStringList{"0-0"};
    QTest::newRow("escapes") << records << QByteArray("<10><60>10><13>") << "<1[0-3]>" << "r"
                             << QStringList{"0-4", "11-15"};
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
                            TextEncoding::EightBit);
    QVERIFY(!broken.error().isEmpty());
    const QByteArray text("a(b");
    QCOMPARE(spanOf(broken.findForward(split(text, 0), 0, text.size())), QStringLiteral("none"));
    const TextSearch plain(QStringLiteral("a(b"), optionsOf(QString()), TextFormat::PlainText, TextEncoding::EightBit);
    QCOMPARE(plain.error(), QString());
    QCOMPARE(spanOf(plain.findForward(split(text, 0), 0, text.size())), QStringLiteral("0-3"));
}

// A text changed where it lies, as a replacement changes the editor's, is
// read again by the next search.
void TestTextSearch::regularExpressionSeesTheTextAsItIsNow()
{
    QByteArray text("ab ab");
    const SplitText parts = split(text, 2);
    const TextSearch search(QStringLiteral("a."), optionsOf(QStringLiteral("r")), TextFormat::PlainText,
                            TextEncoding::EightBit);
    QCOMPARE(spanOf(search.findForward(parts, 0, text.size())), QStringLiteral("0-2"));
    char *data = text.data();
    data[0] = 'x';
    QCOMPARE(spanOf(search.findForward(parts, 0, text.size())), QStringLiteral("3-5"));
}

void TestTextSearch::replacement_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QByteArray>("replaced");

    QTest::newRow("record Tab") << records << QByteArray("a b") << " " << "" << "\t" << QByteArray("<9>");
    QTest::newRow("record e acute") << records << QByteArray("cafe") << "e" << "" << QString::fromUtf8("é")
                                    << QByteArray("<233>");
    QTest::newRow("8-bit") << latin1 << QByteArray("cafe") << "e" << "" << QString::fromUtf8("é")
                           << QByteArray("\xe9");
    QTest::newRow("utf-8") << utf8 << QByteArray("cafe") << "e" << "" << QString::fromUtf8("é")
                           << QByteArray("\xc3\xa9");
    QTest::newRow("groups") << latin1 << QByteArray("x=12") << "(\\w)=(\\d+)" << "r" << "\\2\\\\\\1\\0"
                            << QByteArray("12\\xx=12");
    QTest::newRow("no groups without regex") << latin1 << QByteArray("x") << "x" << "" << "\\1" << QByteArray("\\1");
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
    const SplitText parts = split(text, 1);
    const std::optional<TextMatch> match = search.findForward(parts, 0, text.size());
    QVERIFY(match);
    const Replacement replacement(with, searchOptions.regularExpression, kind.format, kind.encoding);
    QCOMPARE(replacement.error(), QString());
    QCOMPARE(replacement.textFor(parts, *match), replaced);
}

void TestTextSearch::shownPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("tab") << "a\tb" << "a(?:<9>)b";
    QTest::newRow("escaped e acute") << QString::fromUtf8("\\é+") << "(?:<233>)+";
    QTest::newRow("in a class") << QString::fromUtf8("[é\t]") << QString::fromUtf8("[é\t]");
    QTest::newRow("quoted") << "\\Q\t\\E" << "\\Q\\E(?:<9>)\\Q\\E";
    QTest::newRow("printable") << "<1[0-3]>" << "<1[0-3]>";
}

void TestTextSearch::shownPattern()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(ShownPattern(typed), shown);
}

void TestTextSearch::requiredLiteral_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("literal");

    QTest::newRow("longest run") << "ab\\d+name" << "name";
    QTest::newRow("quantified character is not required") << "abcd?e" << "abc";
    QTest::newRow("counted quantifier") << "x{2}yz" << "yz";
    QTest::newRow("brace that is text") << "a{b" << "a{b";
    QTest::newRow("escaped character") << "a\\.b" << "a.b";
    QTest::newRow("group") << "(abc)+de" << "de";
    QTest::newRow("class") << "<1[0-3]>" << "<1";
    QTest::newRow("alternatives") << "abc|de" << "";
    QTest::newRow("options") << "(?i)abc" << "";
    QTest::newRow("hexadecimal character") << "\\x41bc" << "";
    QTest::newRow("quoting") << "\\Qa.b\\E" << "";
}

void TestTextSearch::requiredLiteral()
{
    QFETCH(QString, pattern);
    QFETCH(QString, literal);
    QCOMPARE(RequiredLiteral(pattern), literal);
}

// A text of many lines, split near its middle, searched for what lies
// past the gap and across it, plain and as an expression, both ways.
void TestTextSearch::largeTextAcrossTheGap()
{
    QByteArray text;
    for (int line = 0; line < 50000; ++line)
        text += "record " + QByteArray::number(line) + " <10> text\r\n";
    const qsizetype target = text.indexOf("record 31415 ");
    const SplitText parts = split(text, target + 3);
    for (const char *options : {"", "c", "r", "rc"}) {
        const TextSearch search(QStringLiteral("RECORD 31415 "), optionsOf(QLatin1String(options)),
                                TextFormat::Records, TextEncoding::EightBit);
        const QString expected = QString(options).contains(QLatin1Char('c'))
                                     ? QStringLiteral("none")
                                     : QStringLiteral("%1-%2").arg(target).arg(target + 13);
        QCOMPARE(spanOf(search.findForward(parts, 0, text.size())), expected);
        QCOMPARE(spanOf(search.findBackward(parts, 0, text.size())), expected);
    }
}

QTEST_APPLESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
