#include "testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void exitsPromptly();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void argumentsAfterDashesAreFiles_data();
    void argumentsAfterDashesAreFiles();
    void dotsAfterALink();
    void nameNotUtf8();
    void fileSizeLimitFailsTheSave();
    void outOfMemoryAtOpen();
    void outOfMemoryInEdits();

private:
    void start(const QStringList &arguments);
    // Lowers the running program's limit on its address space to what it
    // has mapped once that has settled between `atLeast` and `atMost`
    // bytes, and `headroom` more.
    bool limitAddressSpace(qint64 headroom, qint64 atLeast = 0, qint64 atMost = std::numeric_limits<qint64>::max());
    qint64 settledAddressSpace();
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
    program.setProgram(QStringLiteral(BIOEDIT_PROGRAM));
    program.setChildProcessModifier({});
}

// The program's mapped address space once it stays the same for a second,
// in kilobytes; 0 when it does not within twenty seconds.
qint64 TestProgram::settledAddressSpace()
{
    qint64 last = -1;
    int unchanged = 0;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        qint64 now = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                now = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        unchanged = now == last ? unchanged + 1 : 0;
        if (unchanged == 5)
            return now;
        last = now;
        QTest::qWait(200);
    }
    return 0;
}

bool TestProgram::limitAddressSpace(qint64 headroom, qint64 atLeast, qint64 atMost)
{
    QElapsedTimer waited;
    waited.start();
    const auto within = [&](qint64 mapped) { return mapped * 1024 >= atLeast && mapped * 1024 <= atMost; };
    qint64 mapped = 0;
    while ((mapped = settledAddressSpace()) > 0 && !within(mapped) && waited.elapsed() < 30000) {
    }
    const rlimit limits{rlim_t(mapped * 1024 + headroom), RLIM_INFINITY};
    return within(mapped) && prlimit(pid_t(program.processId()), RLIMIT_AS, &limits, nullptr) == 0;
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

void TestProgram::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: bioedit [options] [FILE...] [-- FILE...]\n");
    QTest::newRow("-h") << QStringList{"-h"} << QByteArray("Usage: bioedit [options] [FILE...] [-- FILE...]\n");
    QTest::newRow("--help after a file") << QStringList{"a.txt", "--help"} << QByteArray("Usage: bioedit");
    QTest::newRow("--version") << QStringList{"--version"} << QByteArray("bioedit " BIOEDIT_VERSION "\n");
    QTest::newRow("-v") << QStringList{"-v"} << QByteArray("bioedit " BIOEDIT_VERSION "\n");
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

    QTest::newRow("-reverse") << QStringList{"--", "-reverse"} << "-reverse";
    QTest::newRow("-style fusion") << QStringList{"--", "-style", "fusion"} << "fusion";
    QTest::newRow("--help") << QStringList{"--", "--help"} << "--help";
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
    start(arguments);
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("x")) && keys({"ctrl+s"}));
    QTRY_COMPARE(contentOf(work.filePath(active)), QByteArray("xfile"));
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
    writeContent(dir.filePath(QStringLiteral("elsewhere/bio.dat")), QByteArray("elsewhere\0\0", 11));
    writeContent(work.filePath(QStringLiteral("bio.dat")), QByteArray("here\0\0", 6));
    start({"link-dir/../bio.dat"});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("x")) && keys({"ctrl+s"}));
    QTRY_COMPARE(contentOf(dir.filePath(QStringLiteral("elsewhere/bio.dat"))), QByteArray("xelsewhere\0\0", 12));
    QCOMPARE(contentOf(work.filePath(QStringLiteral("bio.dat"))), QByteArray("here\0\0", 6));
}

// A name that is not UTF-8, as a shell passes it: that file opens and is
// saved, and the file whose name reads the same as text stays as it is.
void TestProgram::nameNotUtf8()
{
    const QByteArray work = QFile::encodeName(program.workingDirectory());
    writeExactly(work + "/\xfe.txt", "exact");
    writeExactly(work + "/\xef\xbf\xbd.txt", "look-alike");
    program.setProgram(QStringLiteral("/bin/sh"));
    start({"-c", "exec \"$0\" \"$(printf '\\376.txt')\"", BIOEDIT_PROGRAM});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("!")) && keys({"ctrl+s"}));
    QTRY_COMPARE(contentAt(work + "/\xfe.txt"), QByteArray("!exact"));
    QCOMPARE(contentAt(work + "/\xef\xbf\xbd.txt"), QByteArray("look-alike"));
    unlink((work + "/\xfe.txt").constData());
    unlink((work + "/\xef\xbf\xbd.txt").constData());
}

// Past the file size limit (ulimit -f) a save fails as on a full disk: the
// program goes on with its text, and the file, written in place as it has
// two names, is as it was.
void TestProgram::fileSizeLimitFailsTheSave()
{
    const QDir work(program.workingDirectory());
    QByteArray records;
    for (int record = 0; records.size() < 600 * 1024; ++record)
        records += "record " + QByteArray::number(record) + '\0';
    records += '\0';
    const QString path = work.filePath(QStringLiteral("limited/bio.dat"));
    QVERIFY(work.mkpath(QStringLiteral("limited")));
    writeContent(path, records);
    QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(work.filePath(QStringLiteral("limited/other.dat"))).constData()), 0);
    program.setChildProcessModifier([] {
        const rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    start({"limited/bio.dat"});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({"ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v", "ctrl+s"}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(contentOf(path) == records);
    QCOMPARE(QDir(work.filePath(QStringLiteral("limited"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"bio.dat", "other.dat"}));
    QVERIFY(closeChangedWindow());
}

// A file that the memory left does not hold fails to open with its error;
// the program goes on, its other windows as they were, and the window of
// that file is not loaded and never written.
void TestProgram::outOfMemoryAtOpen()
{
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("kept.txt")), "kept");
    const QString big = work.filePath(QStringLiteral("big.txt"));
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(768) << 20));
    file.close();
    const FileStamp before = StampOf(big);
    start({"kept.txt"});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("+")));
    QVERIFY(limitAddressSpace(qint64(256) << 20));

    QVERIFY(keys({"ctrl+o"}));
    QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
    QVERIFY(type(big) && keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("typed")) && keys({"ctrl+s"}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({"ctrl+F6", "ctrl+s"}));
    QTRY_COMPARE(contentOf(work.filePath(QStringLiteral("kept.txt"))), QByteArray("+kept"));
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(StampOf(big) == before);
    QFile::remove(big);
}

// With the memory that is left, a paste that would grow the text and typing
// over a selection that undoing would have to keep are refused, each with a
// message, and change nothing; what fits is typed and saved as ever.
void TestProgram::outOfMemoryInEdits()
{
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    const QDir work(program.workingDirectory());
    QByteArray text;
    for (int line = 0; text.size() < (qsizetype(80) << 20); ++line)
        text += "line " + QByteArray::number(line) + " of a file that takes much of the memory left\r\n";
    const QString large = work.filePath(QStringLiteral("large.txt"));
    writeContent(large, text);
    writeContent(work.filePath(QStringLiteral("clip.txt")), QByteArray(300 * 1024, 'c'));
    start({"clip.txt", "large.txt"});
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    // Keys that come while a file loads are dropped.
    QVERIFY(settledAddressSpace() > 0);
    QVERIFY(keys({"ctrl+F6", "ctrl+a", "ctrl+c", "ctrl+F6"}));
    const qint64 beforeSelecting = settledAddressSpace() * 1024;
    // Selecting hands a copy of the selection to the X11 selection, made
    // from a copy of its own that is then let go.
    QVERIFY(keys({"ctrl+a"}));
    QVERIFY(limitAddressSpace(qint64(40) << 20, beforeSelecting + text.size(), beforeSelecting + text.size() * 3 / 2));

    QVERIFY(type(QStringLiteral("y")));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({"ctrl+End", "ctrl+v"}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({"Return"}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("z")) && keys({"ctrl+s"}));

    QTRY_COMPARE(StampOf(large).size, qint64(text.size() + 1));
    QVERIFY(contentOf(large) == text + 'z');
    QCOMPARE(program.state(), QProcess::Running);
    QFile::remove(large);
}

QTEST_MAIN(TestProgram)
#include "tst_bioedit.moc"
