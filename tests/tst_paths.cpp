// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathbytes.h"
#include "pathresolve.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Paths held exactly, byte for byte, and resolved as the file system
// resolves them.
class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void bytesRoundTrip_data();
    void bytesRoundTrip();
    void textWithoutBytes_data();
    void textWithoutBytes();
    void displayedReadably();
    void withoutDots_data();
    void withoutDots();
    void listedNames_data();
    void listedNames();
    void workingFolderAsTheShellNamesIt();

private:
    // Bytes of the temporary folder's canonical path, to which the tests append paths that start
    // with a slash. It has to be canonical: if the temporary folder were itself reached through a
    // link, resolved paths would start differently from the expected ones.
    QByteArray base;
    QTemporaryDir dir;
};

void TestPaths::initTestCase()
{
    QVERIFY(dir.isValid());
    base = QFile::encodeName(QDir(dir.path()).canonicalPath());
    for (const char *folder : {"/here/sub", "/elsewhere/target"})
        QVERIFY(QDir().mkpath(QFile::decodeName(base + folder)));
    // The target of a link is read from the folder that holds the link, so /here/link leads to
    // /elsewhere/target under base.
    QCOMPARE(symlink("../elsewhere/target", (base + "/here/link").constData()), 0);
    // A link to a link: link2 leads to link and so on to /elsewhere/target, which takes two steps
    // to resolve.
    QCOMPARE(symlink("link", (base + "/here/link2").constData()), 0);
    QFile file(QFile::decodeName(base + "/here/a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestPaths::cleanupTestCase()
{
    removeTree(dir.path());
}

void TestPaths::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ASCII") << "/home/ana/valdrenn/bio.dat"_ba;
    QTest::newRow("UTF-8") << "/home/ana/caf\xc3\xa9/\xe2\x82\xac \xf0\x9f\x98\x80.txt"_ba;
    QTest::newRow("Latin-1 byte") << "/tmp/\xfe.txt"_ba;
    // These three bytes are the valid UTF-8 form of U+FFFD, so the path must hold that very
    // character, unlike the row before, where a decoder would only put it in for a bad byte.
    QTest::newRow("U+FFFD itself") << "/tmp/\xef\xbf\xbd.txt"_ba;
    QTest::newRow("cut sequence") << "/tmp/\xc3"_ba;
    // Both sequences would decode to a slash in more bytes than it needs, which UTF-8 forbids;
    // they must not turn into a separator.
    QTest::newRow("overlong") << "/tmp/\xc0\xaf\xe0\x80\xaf"_ba;
    // The bytes would decode to U+DC80, a lone low surrogate, which valid UTF-8 never encodes.
    QTest::newRow("encoded surrogate") << "/tmp/\xed\xb2\x80"_ba;
    QTest::newRow("past U+10FFFF") << "/tmp/\xf4\x90\x80\x80"_ba;
    QTest::newRow("lone continuation bytes") << "\x80\xbf\xff"_ba;
    QByteArray every;
    // Starts at 1, as a file name cannot hold a 0 byte.
    for (int byte = 1; byte < 256; ++byte)
        every += char(byte);
    QTest::newRow("every byte") << every;
}

// Whatever the bytes, they come back as they were, and text that is valid
// UTF-8 reads as itself.
void TestPaths::bytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    const QString path = pathFromBytes(bytes);
    QCOMPARE(bytesOfPath(path), std::optional(bytes));
    // Picks out valid UTF-8: fromUtf8 puts U+FFFD in place of malformed bytes, so "\xfe" comes
    // back as "\xef\xbf\xbd" and the comparison is skipped.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        QCOMPARE(path, QString::fromUtf8(bytes));
}

void TestPaths::textWithoutBytes_data()
{
    QTest::addColumn<QString>("text");

    // Built from a QChar, so that the 0 is a character of the string and does not end it.
    QTest::newRow("0 character") << QString(QChar(0)) + QStringLiteral("x");
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + QStringLiteral("x");
    QTest::newRow("low surrogate of no byte") << QString(QChar(0xDC41));
}

void TestPaths::textWithoutBytes()
{
    QFETCH(QString, text);
    QCOMPARE(bytesOfPath(text), std::nullopt);
}

void TestPaths::displayedReadably()
{
    // Each of the two bad bytes shows as a replacement character of its own, not one for the pair.
    QCOMPARE(displayPath(pathFromBytes("/tmp/\xfe\xff.txt")), QStringLiteral("/tmp/\uFFFD\uFFFD.txt"));
    QCOMPARE(displayPath(pathFromBytes("/tmp/caf\xc3\xa9")), QStringLiteral("/tmp/café"));
}

void TestPaths::withoutDots_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("resolved");

    QTest::newRow("none") << "/here/a.txt"_ba << "/here/a.txt"_ba;
    QTest::newRow("dot") << "/here/./a.txt"_ba << "/here/a.txt"_ba;
    QTest::newRow("dot dot") << "/here/sub/../a.txt"_ba << "/here/a.txt"_ba;
    QTest::newRow("doubled slashes") << "/here//sub///"_ba << "/here/sub"_ba;
    QTest::newRow("above the top") << "/../.."_ba << "/"_ba;
    // The link leads to /elsewhere/target, whose parent is /elsewhere. Dropping "link/.." as text
    // would give /here/x, another file.
    QTest::newRow(".. after a link") << "/here/link/../x"_ba << "/elsewhere/x"_ba;
    QTest::newRow(".. after a link to a link") << "/here/link2/../../x"_ba << "/x"_ba;
    // Only a ".." needs the link followed; a dot goes and the link keeps its name.
    QTest::newRow(". after a link") << "/here/link/./x"_ba << "/here/link/x"_ba;
    // What a ".." leads to cannot be found through a folder that does not exist, so the path stays
    // as given; the same goes for a file used as a folder.
    QTest::newRow("missing folder") << "/here/gone/../a.txt"_ba << "/here/gone/../a.txt"_ba;
    QTest::newRow("a file as a folder") << "/here/a.txt/../a.txt"_ba << "/here/a.txt/../a.txt"_ba;
}

void TestPaths::withoutDots()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, resolved);
    // A path that climbs above the top has to start at the real root. With base in front, "/../.."
    // would end in a folder above the temporary one.
    const QByteArray expected = path.startsWith("/..") ? resolved : base + resolved;
    const QByteArray absolute = path.startsWith("/..") ? path : base + path;
    // The :: is needed, as the plain name would find this test method and not the function under
    // test.
    QCOMPARE(::withoutDots(absolute), expected);
}

void TestPaths::listedNames_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("exact");

    const QString replacement(QChar::ReplacementCharacter);
    const QString shownName = replacement + QStringLiteral(".txt");
    QTest::newRow("plain name") << QByteArrayList{"a.txt"} << "a.txt" << true;
    QTest::newRow("U+FFFD in a UTF-8 name") << QByteArrayList{"\xef\xbf\xbd.txt"} << shownName << true;
    QTest::newRow("a name that is not UTF-8") << QByteArrayList{"\xfe.txt"} << shownName << false;
    // Both files are listed under the same text, so even the one whose name really holds U+FFFD
    // cannot be told and is refused.
    QTest::newRow("both") << QByteArrayList{"\xfe.txt", "\xef\xbf\xbd.txt"} << shownName << false;
    // With no file there to be confused with, the text is taken as the name of a new file.
    QTest::newRow("a new name with U+FFFD") << QByteArrayList{} << shownName << true;
    QTest::newRow("in a folder that is not UTF-8")
        << QByteArrayList{"\xfe/a.txt"} << replacement + QStringLiteral("/a.txt") << false;
}

// A name that a listing shows with U+FFFD is taken only where it cannot
// stand for another.
void TestPaths::listedNames()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, listed);
    QFETCH(bool, exact);
    // Counts the rows so that each gets an empty folder; a file left by another row could make a
    // name ambiguous.
    static int row = 0;
    const QByteArray folder = base + "/listed-" + QByteArray::number(++row);
    QCOMPARE(mkdir(folder.constData(), 0755), 0);
    for (const QByteArray &file : files) {
        // Makes the one folder level that a name such as "\xfe/a.txt" needs.
        if (file.contains('/'))
            QCOMPARE(mkdir((folder + '/' + file.left(file.indexOf('/'))).constData(), 0755), 0);
        // The system call takes the bytes of the name as they are, where QFile would need them as
        // a QString first.
        const int made = open((folder + '/' + file).constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(made >= 0);
        close(made);
    }
    const QString path = pathFromBytes(folder) + QLatin1Char('/') + listed;
    const std::optional<QString> found = exactPathOfListed(path);
    QCOMPARE(found.has_value(), exact);
    if (exact)
        QCOMPARE(bytesOfPath(*found), std::optional(folder + '/' + listed.toUtf8()));
}

// The shell's name of the working folder, links and all, where it names the
// folder the program is in; the system's otherwise.
void TestPaths::workingFolderAsTheShellNamesIt()
{
    const QString before = QDir::currentPath();
    const QByteArray shells = qgetenv("PWD");
    // The system knows the folder entered only as /elsewhere/target; the name with the link in it
    // can come from PWD alone.
    QVERIFY(QDir::setCurrent(QFile::decodeName(base + "/here/link")));
    qputenv("PWD", base + "/here/link");
    QCOMPARE(absolutePath("x"), base + "/here/link/x");
    // PWD now names a folder other than the current one, so it is not believed.
    qputenv("PWD", base + "/here");
    QCOMPARE(absolutePath("x"), base + "/elsewhere/target/x");
    // This PWD does lead to the current folder, but through a "..", and the system's name is used
    // all the same.
    qputenv("PWD", base + "/here/sub/../link");
    QCOMPARE(absolutePath("x"), base + "/elsewhere/target/x");
    QCOMPARE(absolutePath("/abs"), "/abs"_ba);
    qputenv("PWD", shells);
    QDir::setCurrent(before);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
