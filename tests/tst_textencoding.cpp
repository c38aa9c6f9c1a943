// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytefinder.h"
#include "textcodec.h"
#include "textencoding.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Windows-1252's characters of the bytes 0x80 to 0x9F, as its code page
// chart gives them; the five it leaves undefined as Latin-1's C1 controls.
const QString windows1252From80 = QStringLiteral(
    "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F"
    "\u0090‘’“”•–—˜™š›œ\u009DžŸ");

// Returns a copy of the encoding with that name. An unknown name is a mistake in a test row and
// ends the program through qFatal, which is why nothing is returned after the loop.
TextEncoding encodingNamed(const QString &name)
{
    for (const TextEncoding &encoding : TextEncoding::all())
        if (encoding.name() == name)
            return encoding;
    qFatal("no encoding %s", qPrintable(name));
}

// The 256 byte values in order, so a byte's index is also its value; everyByteComesBack() relies
// on that.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.append(char(byte));
    return bytes;
}

} // namespace

// Every encoding through the same cases: a new encoding gets rows here.
class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void namesAndDetection();
    void texts_data();
    void texts();
    void everyByteComesBack();
    void foldingAndWords_data();
    void foldingAndWords();
    void foldedFind_data();
    void foldedFind();
    void charactersInBytes_data();
    void charactersInBytes();
};

// Valid UTF-8 is UTF-8, anything else Windows-1252; a record file's bytes
// are Windows-1252.
void TestTextEncoding::namesAndDetection()
{
    QStringList names;
    for (const TextEncoding &encoding : TextEncoding::all())
        names << encoding.name();
    // The order of all() is compared too, not only which names it has.
    QCOMPARE(names, (QStringList{QStringLiteral("UTF-8"), QStringLiteral("Windows-1252")}));
    QCOMPARE(TextEncoding::ofPlainText(true), TextEncoding::utf8());
    QCOMPARE(TextEncoding::ofPlainText(false), TextEncoding::windows1252());
    QCOMPARE(TextEncoding::ofRecords(), TextEncoding::windows1252());
    QVERIFY(TextEncoding::utf8() != TextEncoding::windows1252());

    // Names the encoding found for some bytes the way a text is measured: bytes added first, then
    // the result taken with finish().
    const auto kindOf = [](const QByteArray &bytes) {
        TextMeasurer measurer(TextFormat::PlainText);
        measurer.add(bytes);
        return measurer.finish().kind.encoding.name();
    };
    QCOMPARE(kindOf("Caf\xc3\xa9 \xe2\x82\xac"_ba), QStringLiteral("UTF-8"));
    QCOMPARE(kindOf("plain"_ba), QStringLiteral("UTF-8"));
    // 0x80 is a continuation byte with no lead byte before it, so this is not UTF-8.
    QCOMPARE(kindOf("5 \x80"_ba), QStringLiteral("Windows-1252"));
    // A lead byte at the very end, with its second byte missing: the text so far breaks no rule,
    // and only its end shows that it is not UTF-8.
    QCOMPARE(kindOf("\xc3"_ba), QStringLiteral("Windows-1252"));
    // A text that has no bytes yet gets its encoding from its format alone.
    QCOMPARE(newTextKind(TextFormat::Records).encoding.name(), QStringLiteral("Windows-1252"));
    QCOMPARE(newTextKind(TextFormat::PlainText).encoding.name(), QStringLiteral("UTF-8"));
}

void TestTextEncoding::texts_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    // Null when a character has no bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("withoutByte");

    const QString utf8 = QStringLiteral("UTF-8");
    const QString windows = QStringLiteral("Windows-1252");
    // Adds two rows for one text, one per encoding. In UTF-8 each of these texts has bytes, so a
    // character without a byte is given only for Windows-1252.
    const auto both = [&](const char *name, const QString &text, const QByteArray &inUtf8,
                          const QByteArray &inWindows, const QString &withoutByte = QString()) {
        QTest::newRow(qPrintable(QStringLiteral("%1, UTF-8").arg(QLatin1String(name))))
            << utf8 << text << inUtf8 << QString();
        QTest::newRow(qPrintable(QStringLiteral("%1, Windows-1252").arg(QLatin1String(name))))
            << windows << text << inWindows << withoutByte;
    };
    both("ASCII", QStringLiteral("plain <10> text"), "plain <10> text"_ba, "plain <10> text"_ba);
    // The é is C3 A9 in UTF-8 and E9 in Windows-1252. The literals are split before "ber" because
    // b and e would be read as further hex digits.
    both("Latin-1 letters", QStringLiteral("Café über"), "Caf\xc3\xa9 \xc3\xbc" "ber"_ba, "Caf\xe9 \xfc" "ber"_ba);
    both("euro", QStringLiteral("5 €"), "5 \xe2\x82\xac"_ba, "5 \x80"_ba);
    both("quotes and dashes", QStringLiteral("‘’“”–—"),
         "\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\x93\xe2\x80\x94"_ba,
         "\x91\x92\x93\x94\x96\x97"_ba);
    // QByteArray() is null, which stands for a text that cannot be encoded; "ok " alone must not
    // come back as a partial result.
    both("check mark", QStringLiteral("ok ✓"), "ok \xe2\x9c\x93"_ba, QByteArray(), QStringLiteral("✓"));
    // In a QString the emoji takes two UTF-16 units, and it has to be named whole, not by its
    // first half.
    both("emoji", QStringLiteral("a😀"), "a\xf0\x9f\x98\x80"_ba, QByteArray(), QStringLiteral("😀"));
    // The byte 0x81 has no character in Windows-1252, so the control U+0081 takes that place and
    // can be stored.
    both("C1 control of an undefined byte", QStringLiteral("\u0081"), "\xc2\x81"_ba, "\x81"_ba);
    // The byte 0x80 already means €, so the control U+0080 has no byte left and cannot be stored.
    both("C1 control of a defined byte", QStringLiteral("\u0080"), "\xc2\x80"_ba, QByteArray(),
         QStringLiteral("\u0080"));
    // ""_ba is empty but not null, so an empty text counts as encoded, to no bytes.
    both("empty", QString(), ""_ba, ""_ba);
}

// The bytes of a text, and the text of those bytes; a character without
// bytes named, and nothing encoded.
void TestTextEncoding::texts()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, withoutByte);
    const TextEncoding codec = encodingNamed(encoding);
    const std::optional<QByteArray> encoded = codec.encode(text);
    // A null array in the row means that encode() must give no value at all.
    QCOMPARE(encoded.has_value(), !bytes.isNull());
    QCOMPARE(codec.firstCharacterWithoutByte(text), withoutByte);
    // Without bytes there is nothing to decode or compare.
    if (!encoded)
        return;
    QCOMPARE(*encoded, bytes);
    QCOMPARE(codec.decode(bytes), text);
    // Goes through code points, not UTF-16 units, so a surrogate pair is asked about as one
    // character.
    for (const char32_t character : text.toUcs4())
        QVERIFY(codec.canStore(character));
}

// An 8-bit text's every byte is a character, and back the same byte.
void TestTextEncoding::everyByteComesBack()
{
    const TextEncoding windows = TextEncoding::windows1252();
    QVERIFY(windows.hasByteCharacters());
    QVERIFY(!TextEncoding::utf8().hasByteCharacters());
    QString expected;
    // Below 0x80 and from 0xA0 on, a byte's value is also its character's code; only the 32 bytes
    // between need the table.
    for (int byte = 0; byte < 0x80; ++byte)
        expected.append(QChar(char16_t(byte)));
    expected += windows1252From80;
    for (int byte = 0xA0; byte < 0x100; ++byte)
        expected.append(QChar(char16_t(byte)));
    const QByteArray bytes = everyByte();
    QCOMPARE(windows.decode(bytes), expected);
    QCOMPARE(windows.encode(expected), std::optional<QByteArray>(bytes));
    QCOMPARE(windows.charactersIn(bytes), qsizetype(256));
    for (int byte = 0; byte < 256; ++byte) {
        // The range from p to p + 1 holds a single byte, so the character has to be read from that
        // byte alone.
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + byte;
        const EncodedCharacter character = windows.characterAt(p, p + 1);
        QCOMPARE(character.code, char32_t(expected[byte].unicode()));
        QCOMPARE(character.length, 1);
        QCOMPARE(windows.characterOfByte(static_cast<unsigned char>(byte)), character.code);
    }
    // In UTF-8 a byte alone beyond ASCII is no character.
    QCOMPARE(TextEncoding::utf8().characterOfByte(0x80), char32_t(0xFFFD));
    // Decoding puts the replacement character in place of a byte that is not UTF-8.
    QCOMPARE(TextEncoding::utf8().decode("\x80"_ba), QStringLiteral("\uFFFD"));
}

// Each row gives two byte values, whether they fold to the same one, and whether the first belongs
// to words. Where only the second answer matters, the byte is paired with itself.
void TestTextEncoding::foldingAndWords_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("sameRegardlessOfCase");
    QTest::addColumn<bool>("firstInWords");

    const QString utf8 = QStringLiteral("UTF-8");
    const QString windows = QStringLiteral("Windows-1252");
    QTest::newRow("UTF-8 A a") << utf8 << int('A') << int('a') << true << true;
    QTest::newRow("UTF-8 underscore") << utf8 << int('_') << int('_') << true << true;
    QTest::newRow("UTF-8 dash") << utf8 << int('-') << int('-') << true << false;
    // These bytes differ by 0x20, as A and a do, but in UTF-8 they are only parts of characters
    // and must not be folded together.
    QTest::newRow("UTF-8 lead bytes of É and é") << utf8 << 0xC3 << 0xE3 << false << false;
    QTest::newRow("Windows-1252 A a") << windows << int('A') << int('a') << true << true;
    QTest::newRow("Windows-1252 É é") << windows << 0xC9 << 0xE9 << true << true;
    // Here the pair differs by 0x10, not by 0x20 as É and é (C9 and E9) do, so no single distance
    // between cases would do for this encoding.
    QTest::newRow("Windows-1252 Š š") << windows << 0x8A << 0x9A << true << true;
    QTest::newRow("Windows-1252 Œ œ") << windows << 0x8C << 0x9C << true << true;
    QTest::newRow("Windows-1252 Ž ž") << windows << 0x8E << 0x9E << true << true;
    // The capital is at 9F and the small letter at FF, a distance of 0x60.
    QTest::newRow("Windows-1252 Ÿ ÿ") << windows << 0x9F << 0xFF << true << true;
    // 0x20 apart like a pair of letters, but both are signs: they neither fold together nor belong
    // to words.
    QTest::newRow("Windows-1252 × ÷") << windows << 0xD7 << 0xF7 << false << false;
    // Also 0x20 apart, yet two different letters; the partner of ÿ is Ÿ at 9F.
    QTest::newRow("Windows-1252 ß ÿ") << windows << 0xDF << 0xFF << false << true;
    QTest::newRow("Windows-1252 ƒ") << windows << 0x83 << 0x83 << true << true;
    QTest::newRow("Windows-1252 €") << windows << 0x80 << 0x80 << true << false;
    QTest::newRow("Windows-1252 ’") << windows << 0x92 << 0x92 << true << false;
    QTest::newRow("Windows-1252 en dash") << windows << 0x96 << 0x2D << false << false;
    QTest::newRow("Windows-1252 undefined byte") << windows << 0x81 << 0x81 << true << false;
}

void TestTextEncoding::foldingAndWords()
{
    QFETCH(QString, encoding);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, sameRegardlessOfCase);
    QFETCH(bool, firstInWords);
    const TextEncoding codec = encodingNamed(encoding);
    const CaseFolding &folding = codec.byteFolding();
    QCOMPARE(folding[first] == folding[second], sameRegardlessOfCase);
    QCOMPARE(codec.isWordByte(static_cast<unsigned char>(first)), firstInWords);
    // Folding twice must change nothing more, so text that is already folded can be folded again
    // or compared with folded text.
    QCOMPARE(folding[folding[first]], folding[first]);
}

void TestTextEncoding::foldedFind_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QByteArray>("haystack");
    QTest::addColumn<qsizetype>("found");

    const QString windows = QStringLiteral("Windows-1252");
    // Long enough that the needle is looked for sixteen places at once.
    const QByteArray run(40, 'x');
    QTest::newRow("š finds Š") << windows << QStringLiteral("š") << run + "\x8a"_ba << run.size();
    QTest::newRow("Š finds š") << windows << QStringLiteral("Š") << run + "\x9a"_ba << run.size();
    QTest::newRow("ÿ finds Ÿ") << windows << QStringLiteral("ÿ") << run + "\x9f"_ba << run.size();
    // The two ß and the space take the places 40 to 42, so the match begins at 43. It mixes both
    // cases, FF and 9F, for a needle of two capitals.
    QTest::newRow("Ÿ finds ÿ, not ß") << windows << QStringLiteral("ŸŸ") << run + "\xdf\xdf \xff\x9f"_ba
                                        << run.size() + 3;
    // "l'" comes first, so the match is two bytes after the run, at 42.
    QTest::newRow("œuvre") << windows << QStringLiteral("ŒUVRE") << run + "l'\x9cuvre"_ba << run.size() + 2;
    // 0xA4 is another currency sign and must be passed over; the € follows at 41.
    QTest::newRow("€ only itself") << windows << QStringLiteral("€") << run + "\xa4\x80"_ba << run.size() + 1;
    QTest::newRow("UTF-8 ASCII") << QStringLiteral("UTF-8") << QStringLiteral("Abc") << run + "aBC"_ba << run.size();
}

// A folded search through the encoding's folding finds each case.
void TestTextEncoding::foldedFind()
{
    QFETCH(QString, encoding);
    QFETCH(QString, needle);
    QFETCH(QByteArray, haystack);
    QFETCH(qsizetype, found);
    const TextEncoding codec = encodingNamed(encoding);
    // Folding single bytes finds every case only where this holds, so it is checked before the
    // search.
    QVERIFY(codec.foldsByBytes(needle));
    // The needle must have bytes in the encoding, since the optional is used directly. The finder
    // gets the folding by address, so the codec is kept alive beside it.
    const ByteFinder finder(*codec.encode(needle), &codec.byteFolding());
    const char *at = finder.find(haystack.constData(), haystack.constData() + haystack.size());
    QVERIFY(at);
    // The finder gives a pointer into the haystack; the distance from its start is the place
    // found.
    QCOMPARE(at - haystack.constData(), found);
}

// The number of characters is that of the bytes, while foldsByBytes is asked of the text; the two
// need not be the same string.
void TestTextEncoding::charactersInBytes_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<bool>("foldsByBytes");
    QTest::addColumn<QString>("text");

    const QString utf8 = QStringLiteral("UTF-8");
    const QString windows = QStringLiteral("Windows-1252");
    // Characters of 2, 3 and 4 bytes: nine bytes, three characters. The é takes two bytes in
    // UTF-8, so its case cannot be folded byte by byte.
    QTest::newRow("UTF-8 of several bytes") << utf8 << "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"_ba << qsizetype(3)
                                            << false << QStringLiteral("é");
    // The Kelvin sign U+212A has k as its small letter but takes three bytes in UTF-8, so folding
    // single bytes would miss it.
    QTest::newRow("UTF-8 k, which the Kelvin sign also matches") << utf8 << "k"_ba << qsizetype(1) << false
                                                                 << QStringLiteral("k");
    QTest::newRow("UTF-8 ASCII") << utf8 << "abc"_ba << qsizetype(3) << true << QStringLiteral("abc");
    // C3 A9, one character in UTF-8, is two here, and 0x80 makes the third. The k folds by bytes
    // in this encoding, which has no Kelvin sign.
    QTest::newRow("Windows-1252") << windows << "\xc3\xa9\x80"_ba << qsizetype(3) << true << QStringLiteral("é€k");
}

void TestTextEncoding::charactersInBytes()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, characters);
    QFETCH(bool, foldsByBytes);
    QFETCH(QString, text);
    const TextEncoding codec = encodingNamed(encoding);
    QCOMPARE(codec.charactersIn(bytes), characters);
    QCOMPARE(codec.foldsByBytes(text), foldsByBytes);
}

// Only texts and bytes are tested, so a main without a GUI application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
