#include "testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real program, started as from a shell and worked with real keys
// (xdotool types them through the X server).
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void helpNamesFiles();
    void opensFilesNamedOnCommandLine();
    void missingFileGivesErrorBox();
    void altKeys();
    void exitsPromptly();

private:
    void start(const QStringList &arguments);
    // Waits until the window of that title has the keyboard, as the window
    // manager gives it to a window that comes up.
    bool hasKeyboard(const QString &title);
    bool closeChangedWindow();
    // Ctrl+F4 with no view window left: how long until the program has ended.
    qint64 exitTime();

    QTemporaryDir dir;
    QProcess program;
};

namespace {

// Runs xdotool; tells whether it did what it was asked within ten seconds.
bool xdotool(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool keys(const QStringList &keys)
{
    return xdotool(QStringList{"key", "--delay", "20"} + keys);
}

bool type(const QString &text)
{
    return xdotool({"type", "--delay", "20", text});
}

} // namespace

void TestProgram::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work/sub")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.filePath(QStringLiteral("work")));
    program.setProgram(QStringLiteral(BIOEDIT_PROGRAM));
}

void TestProgram::cleanup()
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}

void TestProgram::start(const QStringList &arguments)
{
    program.setArguments(arguments);
    program.start();
    QVERIFY(program.waitForStarted());
}

bool TestProgram::hasKeyboard(const QString &title)
{
    return QTest::qWaitFor([&] {
        QByteArray name;
        return xdotool({"getwindowfocus", "getwindowname"}, &name) && name.trimmed() == title.toUtf8();
    });
}

// Closes the active view window, whose text was changed, answering No.
bool TestProgram::closeChangedWindow()
{
    return keys({"ctrl+F4"}) && hasKeyboard(QStringLiteral("Confirm")) && keys({"Escape"}) &&
           hasKeyboard(QStringLiteral("Valdrenn Bio Editor"));
}

qint64 TestProgram::exitTime()
{
    QElapsedTimer closing;
    closing.start();
    if (!keys({"ctrl+F4"}) || !program.waitForFinished(10000))
        return -1;
    return closing.elapsed();
}

void TestProgram::helpNamesFiles()
{
    start({"--help"});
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
    start({"first.txt", "sub/second.txt"});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(type(QStringLiteral("2")) && keys({"ctrl+s"}));
    QTRY_COMPARE(contentOf(work.filePath(QStringLiteral("sub/second.txt"))), QByteArray("2second"));
    QVERIFY(closeChangedWindow());
    QVERIFY(type(QStringLiteral("1")) && keys({"ctrl+s"}));
    QTRY_COMPARE(contentOf(work.filePath(QStringLiteral("first.txt"))), QByteArray("1first"));
    QVERIFY(closeChangedWindow());

    const qint64 exit = exitTime();
    QVERIFY(exit >= 0);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

// The error box of a missing file comes first; the file after it opens all
// the same.
void TestProgram::missingFileGivesErrorBox()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("present.txt")), "present");
    start({"missing.txt", "present.txt"});
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(type(QStringLiteral("+")) && keys({"ctrl+s"}));
    QTRY_COMPARE(contentOf(work.filePath(QStringLiteral("present.txt"))), QByteArray("+present"));
    QVERIFY(closeChangedWindow());
    QVERIFY(keys({"ctrl+F4"}));
    QVERIFY(exitTime() >= 0);
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("missing.txt"))));
}

// An Alt key that no menu takes types nothing, and the close question takes
// Alt with its answers' letters.
void TestProgram::altKeys()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("yes.txt")), "yes");
    writeContent(work.filePath(QStringLiteral("no.txt")), "no");
    start({"no.txt", "yes.txt"});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({"alt+q", "alt+w", "alt+n"}) && type(QStringLiteral("+")) && keys({"ctrl+F4"}));
    QVERIFY(hasKeyboard(QStringLiteral("Confirm")) && keys({"alt+y"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QTRY_COMPARE(contentOf(work.filePath(QStringLiteral("yes.txt"))), QByteArray("+yes"));

    QVERIFY(type(QStringLiteral("-")) && keys({"ctrl+F4"}));
    QVERIFY(hasKeyboard(QStringLiteral("Confirm")) && keys({"alt+n"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(exitTime() >= 0);
    QCOMPARE(contentOf(work.filePath(QStringLiteral("no.txt"))), QByteArray("no"));
}

// The program ends at once when its window closes, also after the open
// dialog has listed folders and the clipboard holds its text.
void TestProgram::exitsPromptly()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("sub/bio.dat")), QByteArray("record\0\0", 8));
    start({});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({"ctrl+o"}));
    QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
    QVERIFY(type(work.filePath(QStringLiteral("sub/bio.dat"))) && keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({"ctrl+a", "ctrl+c", "ctrl+F4"}));

    const qint64 exit = exitTime();
    QVERIFY(exit >= 0);
    QVERIFY2(exit < 1000, qPrintable(QStringLiteral("%1 ms").arg(exit)));
}

QTEST_MAIN(TestProgram)
#include "tst_bioedit.moc"
