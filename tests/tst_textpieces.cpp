// SPDX-License-Identifier: GPL-3.0-or-later
#include "textpieces.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Cuts text into pieces with TextPieces and compares them with lists written out by hand, then
// walks a long random UTF-8 text to check the limits that hold for each piece. Both walks ask
// pieceAt for the length at an offset and move on by it, so a length of 0 or less has to be caught
// or they would not end.
QByteArrayList piecesOf(const QByteArray &text, bool utf8)
{
    const TextPieces pieces(utf8);
    QByteArrayList cut;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = pieces.pieceAt(text, at);
        // Gives a list that matches no expected row, so the test fails instead of looping forever.
        if (length <= 0)
            return {"<no progress>"};
        // Cut at the end of the text, because sliced must not be asked for more bytes than there
        // are.
        cut.append(text.sliced(at, std::min(length, text.size() - at)));
        at += length;
    }
    return cut;
}

// Bytes of the form 10xxxxxx continue a character: 0xA9 gives 0x80 under the mask and is refused,
// 0xC3 gives 0xC0 and passes. The end of the text is tested first, as no byte lies there.
bool startsCharacter(const QByteArray &text, qsizetype at)
{
    return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80;
}

// Characters of one to four bytes, spaces and escapes, in no order.
QByteArray randomUtf8(int characters)
{
    const QByteArray choices[] = {"a", "z", " ", "<10>", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "<"};
    // A fixed seed, so each run tests the same text and a failure can be repeated.
    QRandomGenerator random(17);
    QByteArray text;
    for (int i = 0; i < characters; ++i) {
        const QByteArray &choice = choices[random.bounded(int(std::size(choices)))];
        // About one pick in ten becomes a run of 1 to 39, long enough to need more than one piece.
        text += choice.repeated(random.bounded(100) < 10 ? random.bounded(1, 40) : 1);
    }
    return text;
}

} // namespace

class TestTextPieces : public QObject
{
    Q_OBJECT

private slots:
    void piecesFollowTheText_data();
    void piecesFollowTheText();
    void piecesOfUtf8EndOnCharacters();
};

void TestTextPieces::piecesFollowTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArrayList>("pieces");

    QTest::newRow("words in two letters") << "hello world"_ba << false
                                          << QByteArrayList{"he", "ll", "o", " wo", "rl", "d"};
    QTest::newRow("a space before a run or an escape")
        << "ab aaaa <10>"_ba << false << QByteArrayList{"ab", " ", "aaaa", " ", "<10>"};
    QTest::newRow("a run of spaces") << "a   b"_ba << false << QByteArrayList{"a", "   ", "b"};
    QTest::newRow("an escape") << "ab<10>cd"_ba << false << QByteArrayList{"ab", "<10>", "cd"};
    // Runs are cut between whole escapes: five take 25 bytes, and a sixth would make 30, over the
    // 29 that the next row reaches.
    QTest::newRow("a run of an escape")
        << "<255>"_ba.repeated(7) << false
        << QByteArrayList{"<255>"_ba.repeated(5), "<255>"_ba.repeated(2)};
    QTest::newRow("a run of a letter") << QByteArray(40, 'a') + "b" << false
                                       << QByteArrayList{QByteArray(29, 'a'), QByteArray(11, 'a'), "b"};
    // 65 is the code of a printable letter and 010 has a leading zero; both are cut as plain text,
    // two bytes at a time.
    QTest::newRow("text that only looks like an escape")
        << "<65><010>"_ba << false << QByteArrayList{"<6", "5>", "<0", "10", ">"};
    QTest::newRow("an escape cut off by the end") << "<25"_ba << false << QByteArrayList{"<2", "5"};
    QTest::newRow("8-bit text") << "h\xc3\xa9llo"_ba << false
                                << QByteArrayList{"h\xc3", "\xa9l", "lo"};
    QTest::newRow("UTF-8 text") << "h\xc3\xa9llo"_ba << true << QByteArrayList{"h\xc3\xa9", "ll", "o"};
    // Nine characters of three bytes make 27; a tenth would pass 29.
    QTest::newRow("a run of a UTF-8 character")
        << "\xe2\x82\xac"_ba.repeated(12) << true
        << QByteArrayList{"\xe2\x82\xac"_ba.repeated(9), "\xe2\x82\xac"_ba.repeated(3)};
}

// The same text gives the same pieces wherever it lies, and every piece is
// short enough for the editor to remember.
void TestTextPieces::piecesFollowTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);
    QFETCH(QByteArrayList, pieces);
    QCOMPARE(piecesOf(text, utf8), pieces);
    // The escape in front is a piece of its own, dropped by mid(1); the text after it lies 3 bytes
    // further on and must be cut as before.
    QCOMPARE(piecesOf("<1>" + text, utf8).mid(1), pieces);
}

void TestTextPieces::piecesOfUtf8EndOnCharacters()
{
    const QByteArray text = randomUtf8(20000);
    const TextPieces pieces(true);
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = pieces.pieceAt(text, at);
        // Checked before moving on: a length of 0 would keep the loop at the same place.
        QVERIFY2(length > 0 && length <= TextPieces::longestPiece, qPrintable(QString::number(at)));
        at += length;
        QVERIFY2(startsCharacter(text, at), qPrintable(QStringLiteral("a piece ends inside a character at %1").arg(at)));
    }
}

// Only byte arrays are handled, so no window system is needed.
QTEST_GUILESS_MAIN(TestTextPieces)
#include "tst_textpieces.moc"
