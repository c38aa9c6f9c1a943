#include "realprogram.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The real program under the limits that a system sets a process: the size
// of the files it may write (ulimit -f) and its address space (ulimit -v).
// Whatever fails, the program goes on, its windows as they were.
class TestProgramLimits : public QObject, private RealProgram
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fileSizeLimitFailsTheSave();
    void outOfMemoryAtOpen();
    void outOfMemoryInEdits();
};

void TestProgramLimits::initTestCase()
{
    setUp();
}

void TestProgramLimits::cleanup()
{
    tearDown();
}

// Past the file size limit (ulimit -f) a save fails as on a full disk: the
// program goes on with its text, and the file, written in place as it has
// two names, is as it was.
void TestProgramLimits::fileSizeLimitFailsTheSave()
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
    QVERIFY(start({QStringLiteral("limited/bio.dat")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"), QStringLiteral("ctrl+End"),
                  QStringLiteral("ctrl+v"), QStringLiteral("ctrl+s")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(contentOf(path) == records);
    QCOMPARE(QDir(work.filePath(QStringLiteral("limited"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("bio.dat"), QStringLiteral("other.dat")}));
    QVERIFY(closeChangedWindow());
}

// A file that the memory left does not hold fails to open with its error;
// the program goes on, its other windows as they were, and the window of
// that file is not loaded and never written.
void TestProgramLimits::outOfMemoryAtOpen()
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
    QVERIFY(start({QStringLiteral("kept.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("+")));
    QVERIFY(limitAddressSpace(qint64(256) << 20));

    QVERIFY(keys({QStringLiteral("ctrl+o")}));
    QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
    QVERIFY(type(big) && keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("typed")) && keys({QStringLiteral("ctrl+s")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({QStringLiteral("ctrl+F6"), QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("kept.txt"))), "+kept"_ba, windowStepTimeout);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(StampOf(big) == before);
    QFile::remove(big);
}

// With the memory that is left, a paste that would grow the text and typing
// over a selection that undoing would have to keep are refused, each with a
// message, and change nothing; what fits is typed and saved as ever.
void TestProgramLimits::outOfMemoryInEdits()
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
    QVERIFY(start({QStringLiteral("clip.txt"), QStringLiteral("large.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    // Keys that come while a file loads are dropped.
    QVERIFY(settledAddressSpace() > 0);
    QVERIFY(keys({QStringLiteral("ctrl+F6"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"),
                  QStringLiteral("ctrl+F6")}));
    const qint64 beforeSelecting = settledAddressSpace() * 1024;
    // Selecting hands a copy of the selection to the X11 selection, made
    // from a copy of its own that is then let go.
    QVERIFY(keys({QStringLiteral("ctrl+a")}));
    QVERIFY(limitAddressSpace(qint64(40) << 20, beforeSelecting + text.size(), beforeSelecting + text.size() * 3 / 2));

    QVERIFY(type(QStringLiteral("y")));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({QStringLiteral("ctrl+End"), QStringLiteral("ctrl+v")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("z")) && keys({QStringLiteral("ctrl+s")}));

    QTRY_COMPARE_WITH_TIMEOUT(StampOf(large).size, qint64(text.size() + 1), windowStepTimeout);
    QVERIFY(contentOf(large) == text + 'z');
    QCOMPARE(program.state(), QProcess::Running);
    QFile::remove(large);
}

QTEST_MAIN(TestProgramLimits)
#include "tst_programlimits.moc"
