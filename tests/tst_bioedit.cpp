#include "realprogram.h"

#include <QtTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The real program, started as from a shell: the files it is given, and what
// it answers without a window.
class TestProgram : public QObject, private RealProgram
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void helpNamesFiles();
    void opensFilesNamedOnCommandLine();
    void missingFileGivesErrorBox();
    void altKeys();
    void endsWithNothingKeepingIt();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void argumentsAfterDashesAreFiles_data();
    void argumentsAfterDashesAreFiles();
    void dotsAfterALink();
    void nameNotUtf8();

};

void TestProgram::initTestCase()
{
    setUp();
}

void TestProgram::cleanup()
{
    tearDown();
}

void TestProgram::helpNamesFiles()
{
    QVERIFY(start({QStringLiteral("--help")}));
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardOutput().contains("[FILE...]"));
}

// Relative names open against the working folder, each in its own window,
// in order: the last one is active, and the one before it comes next.
void TestProgram::opensFilesNamedOnCommandLine()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("first.txt")), "first");
    writeContent(work.filePath(QStringLiteral("sub/second.txt")), "second");
    QVERIFY(start({QStringLiteral("first.txt"), QStringLiteral("sub/second.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(type(QStringLiteral("2")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("sub/second.txt"))), "2second"_ba,
                              windowStepTimeout);
    QVERIFY(closeChangedWindow());
    QVERIFY(type(QStringLiteral("1")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("first.txt"))), "1first"_ba, windowStepTimeout);
    QVERIFY(closeChangedWindow());

    QVERIFY(endsOnCtrlF4());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

// The error box of a missing file comes first; the file after it opens all
// the same.
void TestProgram::missingFileGivesErrorBox()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("present.txt")), "present");
    QVERIFY(start({QStringLiteral("missing.txt"), QStringLiteral("present.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(type(QStringLiteral("+")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("present.txt"))), "+present"_ba,
                              windowStepTimeout);
    QVERIFY(closeChangedWindow());
    QVERIFY(keys({QStringLiteral("ctrl+F4")}));
    QVERIFY(endsOnCtrlF4());
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("missing.txt"))));
}

// An Alt key that no menu takes types nothing, and the close question takes
// Alt with its answers' letters.
void TestProgram::altKeys()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("yes.txt")), "yes");
    writeContent(work.filePath(QStringLiteral("no.txt")), "no");
    QVERIFY(start({QStringLiteral("no.txt"), QStringLiteral("yes.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({QStringLiteral("alt+q"), QStringLiteral("alt+w"), QStringLiteral("alt+n")}) &&
            type(QStringLiteral("+")) && keys({QStringLiteral("ctrl+F4")}));
    QVERIFY(hasKeyboard(QStringLiteral("Confirm")) && keys({QStringLiteral("alt+y")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("yes.txt"))), "+yes"_ba, windowStepTimeout);

    QVERIFY(type(QStringLiteral("-")) && keys({QStringLiteral("ctrl+F4")}));
    QVERIFY(hasKeyboard(QStringLiteral("Confirm")) && keys({QStringLiteral("alt+n")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(endsOnCtrlF4());
    QCOMPARE(contentOf(work.filePath(QStringLiteral("no.txt"))), "no"_ba);
}

// The program ends when its window closes, also after the open dialog has
// listed folders and the clipboard holds its text: nothing it started
// keeps it waiting.
void TestProgram::endsWithNothingKeepingIt()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("sub/bio.dat")), "record\0\0"_ba);
    QVERIFY(start({}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({QStringLiteral("ctrl+o")}));
    QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
    QVERIFY(type(work.filePath(QStringLiteral("sub/bio.dat"))) && keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"), QStringLiteral("ctrl+F4")}));

    QVERIFY(endsOnCtrlF4());
}

void TestProgram::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")}
                            << "Usage: bioedit [options] [FILE...] [-- FILE...]\n"_ba;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << "Usage: bioedit [options] [FILE...] [-- FILE...]\n"_ba;
    QTest::newRow("--help after a file") << QStringList{QStringLiteral("a.txt"), QStringLiteral("--help")}
                                         << "Usage: bioedit"_ba;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << "bioedit " BIOEDIT_VERSION "\n"_ba;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << "bioedit " BIOEDIT_VERSION "\n"_ba;
}

// What asks for text alone is answered before the toolkit starts: no display
// is needed, and the program ends with success.
void TestProgram::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, answer);
    QProcessEnvironment environment = program.processEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess alone;
    alone.setProcessEnvironment(environment);
    alone.setWorkingDirectory(program.workingDirectory());
    alone.start(QStringLiteral(BIOEDIT_PROGRAM), arguments);
    QVERIFY(alone.waitForFinished(30000));

    QCOMPARE(alone.exitStatus(), QProcess::NormalExit);
    QCOMPARE(alone.exitCode(), 0);
    const QByteArray output = alone.readAllStandardOutput();
    QVERIFY2(output.startsWith(answer), output.constData());
    QCOMPARE(alone.readAllStandardError(), QByteArray());
}

void TestProgram::argumentsAfterDashesAreFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("active");

    QTest::newRow("-reverse") << QStringList{QStringLiteral("--"), QStringLiteral("-reverse")} << "-reverse";
    QTest::newRow("-style fusion")
        << QStringList{QStringLiteral("--"), QStringLiteral("-style"), QStringLiteral("fusion")} << "fusion";
    QTest::newRow("--help") << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << "--help";
}

// After "--" an argument that looks like an option of the toolkit's or the
// program's own is a file's name: it opens, and the last one has the keys.
void TestProgram::argumentsAfterDashesAreFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, active);
    const QDir work(program.workingDirectory());
    for (const QString &name : arguments.mid(1))
        writeContent(work.filePath(name), "file");
    QVERIFY(start(arguments));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("x")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(active)), "xfile"_ba, windowStepTimeout);
    for (const QString &name : arguments.mid(1))
        QFile::remove(work.filePath(name));
}

// The file opened is the one the shell reads under that name: after a link to
// a folder, ".." is the parent of the folder it leads to.
void TestProgram::dotsAfterALink()
{
    const QDir work(program.workingDirectory());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere/target")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/target")), work.filePath(QStringLiteral("link-dir"))));
    writeContent(dir.filePath(QStringLiteral("elsewhere/bio.dat")), "elsewhere\0\0"_ba);
    writeContent(work.filePath(QStringLiteral("bio.dat")), "here\0\0"_ba);
    QVERIFY(start({QStringLiteral("link-dir/../bio.dat")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("x")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(dir.filePath(QStringLiteral("elsewhere/bio.dat"))), "xelsewhere\0\0"_ba,
                              windowStepTimeout);
    QCOMPARE(contentOf(work.filePath(QStringLiteral("bio.dat"))), "here\0\0"_ba);
}

// A name that is not UTF-8, as a shell passes it: that file opens and is
// saved, and the file whose name reads the same as text stays as it is.
void TestProgram::nameNotUtf8()
{
    const QByteArray work = QFile::encodeName(program.workingDirectory());
    writeExactly(work + "/\xfe.txt", "exact");
    writeExactly(work + "/\xef\xbf\xbd.txt", "look-alike");
    program.setProgram(QStringLiteral("/bin/sh"));
    QVERIFY(start({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '\\376.txt')\""),
                   QStringLiteral(BIOEDIT_PROGRAM)}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("!")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentAt(work + "/\xfe.txt"), "!exact"_ba, windowStepTimeout);
    QCOMPARE(contentAt(work + "/\xef\xbf\xbd.txt"), "look-alike"_ba);
    unlink((work + "/\xfe.txt").constData());
    unlink((work + "/\xef\xbf\xbd.txt").constData());
}



QTEST_MAIN(TestProgram)
#include "tst_bioedit.moc"
