// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestatus.h"
#include "keptfile.h"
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
    void outOfMemoryAtOpen_data();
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

namespace {

// A plain text file of `lines` bytes of short lines and then `hole` bytes
// that the file system does not store (zero bytes, one long line).
void writeLargeFile(const QString &path, qint64 lines, qint64 hole)
{
    QByteArray block;
    for (int line = 0; block.size() < (1 << 20); ++line)
        block += "line " + QByteArray::number(line) + " of a large file\n";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (qint64 written = 0; written < lines; written += block.size())
        QCOMPARE(file.write(block.left(qsizetype(std::min<qint64>(block.size(), lines - written)))),
                 std::min<qint64>(block.size(), lines - written));
    QVERIFY(file.resize(lines + hole));
}

} // namespace

void TestProgramLimits::outOfMemoryAtOpen_data()
{
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<qint64>("hole");
    QTest::addColumn<qint64>("headroom");
    QTest::addColumn<bool>("limitedFromStart");
    QTest::newRow("one long line, opened") << qint64(0) << (qint64(768) << 20) << (qint64(256) << 20) << false;
    QTest::newRow("300 MB of lines, at start") << (qint64(300) << 20) << qint64(0) << (qint64(200) << 20) << true;
    QTest::newRow("300 MB of lines, opened") << (qint64(300) << 20) << qint64(0) << (qint64(200) << 20) << false;
    QTest::newRow("lines, then a 600 MB line, at start")
        << (qint64(8) << 20) << (qint64(600) << 20) << (qint64(400) << 20) << true;
}

// A file that the memory left does not hold fails to open with its error,
// however far its load came and whatever its text takes (a long line keeps
// styles), whether it is opened from the command line under a limit set at
// start-up (ulimit -v), when no painting has been done yet, or later; the
// program goes on and answers: a key, a command and another open work, its
// other windows are as they were, and the window of that file is not loaded
// and never written.
void TestProgramLimits::outOfMemoryAtOpen()
{
    QFETCH(qint64, lines);
    QFETCH(qint64, hole);
    QFETCH(qint64, headroom);
    QFETCH(bool, limitedFromStart);
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("kept.txt")), "kept");
    writeContent(work.filePath(QStringLiteral("second.txt")), "second");
    const QString big = work.filePath(QStringLiteral("big.txt"));
    const auto removeBig = qScopeGuard([&] { QFile::remove(big); });
    writeLargeFile(big, lines, hole);
    const KeptFile kept(big);
    QVERIFY(start({QStringLiteral("kept.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    if (limitedFromStart) {
        const qint64 startUp = settledAddressSpace() * 1024;
        QVERIFY(startUp > 0);
        program.kill();
        program.waitForFinished();
        program.setChildProcessModifier([limit = rlim_t(startUp + headroom)] {
            const rlimit limits{limit, RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &limits);
        });
        QVERIFY(start({QStringLiteral("kept.txt"), big}));
    } else {
        QVERIFY(limitAddressSpace(headroom));
        QVERIFY(keys({QStringLiteral("ctrl+o")}));
        QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
        QVERIFY(type(big) && keys({QStringLiteral("Return")}));
    }
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("typed")) && keys({QStringLiteral("ctrl+s")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({QStringLiteral("ctrl+F6")}) && type(QStringLiteral("+")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("kept.txt"))), "+kept"_ba, windowStepTimeout);
    QVERIFY(keys({QStringLiteral("ctrl+o")}));
    QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
    QVERIFY(type(work.filePath(QStringLiteral("second.txt"))) && keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("2")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("second.txt"))), "2second"_ba, windowStepTimeout);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(kept.isAsItWas());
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

    QTRY_COMPARE_WITH_TIMEOUT(stampOf(large).size, qint64(text.size() + 1), windowStepTimeout);
    QVERIFY(contentOf(large) == text + 'z');
    QCOMPARE(program.state(), QProcess::Running);
    QFile::remove(large);
}

QTEST_MAIN(TestProgramLimits)
#include "tst_programlimits.moc"
