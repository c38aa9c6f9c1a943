// SPDX-License-Identifier: GPL-3.0-or-later
#include "contentchecksum.h"
#include "filereplace.h"
#include "savecases.h"
#include "testfiles.h"

#include <QLoggingCategory>
#include <QtTest>

#include <cstddef>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Which crash copy opening a file offers: the copy of that very file, by
// whichever of its names it is opened, and no other file's, never one that
// is not the user's own, and none whose save completed.
class TestCrashCopies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksumOfPieces();
    void foundForEveryName_data();
    void foundForEveryName();
    void cacheNamesAreOneToOne_data();
    void cacheNamesAreOneToOne();
    void namedAsBefore_data();
    void namedAsBefore();
    void stoppedOnceAllIsWritten_data();
    void stoppedOnceAllIsWritten();
    void completedSaveNotOffered_data();
    void completedSaveNotOffered();

private:
    // A file of the ordinary user's with old content.
    QString userFile(const QString &path);
    // The copy that a save in place of the file, killed midway, left.
    QString copyOfKilledSave(const QString &path);

    SaveCase saveCase;
};

namespace {

const QByteArray oldContent = randomBytes(2 * Megabyte);
const QByteArray newContent(2 * Megabyte, 'n');

QByteArray hex(quint64 value)
{
    return QByteArray::number(value, 16);
}

// From now on the process is ended the moment it calls ftruncate, which a
// save in place calls once all of its new content is written, to cut the
// file to its new size.
bool endAtFtruncate()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

// The file layer's log tells of the copies it removes or passes over.
void TestCrashCopies::init()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bioedit.file.info=true"));
    saveCase.setUp();
}

void TestCrashCopies::cleanup()
{
    saveCase.tearDown();
}

QString TestCrashCopies::userFile(const QString &path)
{
    writeContent(path, oldContent);
    handToOrdinaryUser(path);
    return path;
}

QString TestCrashCopies::copyOfKilledSave(const QString &path)
{
    const QStringList before = saveCase.crashCopiesInCache();
    const QString outcome = outcomeAsOrdinaryUser([&] {
        replaceFileContent(path, newContent.size(), [&](const ByteSink &sink) {
            sink(QByteArrayView(newContent).first(Megabyte));
            raise(SIGKILL);
        });
    });
    if (outcome != QStringLiteral("<signal %1>").arg(SIGKILL))
        return outcome;
    const QString folder = QFileInfo(path).path();
    QStringList copies = filesIn(folder).filter(QStringLiteral(".crash-copy-"));
    for (QString &copy : copies)
        copy = folder + QLatin1Char('/') + copy;
    for (const QString &copy : saveCase.crashCopiesInCache().filter(QStringLiteral(".crash-copy-")))
        if (!before.contains(copy))
            copies << saveCase.cacheFolder() + QLatin1Char('/') + copy;
    return copies.size() == 1 ? copies.first() : QStringLiteral("<%1 copies>").arg(copies.size());
}

// The checksum is xxHash64's, whatever pieces the content comes in.
void TestCrashCopies::checksumOfPieces()
{
    const auto of = [](QByteArrayView content) {
        ContentChecksum checksum;
        checksum.add(content);
        return checksum.value();
    };
    QCOMPARE(hex(of("")), "ef46db3751d8e999"_ba);
    QCOMPARE(hex(of("a")), "d24ec4f1a98c6e5b"_ba);
    QCOMPARE(hex(of("abc")), "44bc2cf5ad770999"_ba);
    const QByteArray content = randomBytes(1000);
    for (const qsizetype pieceSize : {1, 7, 31, 32, 33, 100, 999}) {
        ContentChecksum checksum;
        for (qsizetype at = 0; at < content.size(); at += pieceSize)
            checksum.add(QByteArrayView(content).sliced(at, std::min(pieceSize, content.size() - at)));
        QCOMPARE(checksum.value(), of(content));
    }
    QVERIFY(of(content) != of(QByteArray(content).replace(999, 1, "x")));
}

void TestCrashCopies::foundForEveryName_data()
{
    QTest::addColumn<bool>("inCache");
    QTest::newRow("beside the file, its other name in the same folder") << false;
    QTest::newRow("in the cache folder, its other name in another folder") << true;
}

// The copy is found by the file, not by the name that the save was given:
// opened by another of its names, the file is offered the copy too; a file
// beside it is not.
void TestCrashCopies::foundForEveryName()
{
    QFETCH(bool, inCache);
    if (inCache && !runningAsRoot())
        QSKIP("a folder that the ordinary user may not write needs root");
    const QString folder = saveCase.folderFor(!inCache, QStringLiteral("one"));
    const QString otherFolder = inCache ? saveCase.folderFor(false, QStringLiteral("two")) : folder;
    const QString path = userFile(folder + QStringLiteral("/a.txt"));
    const QString otherName = otherFolder + QStringLiteral("/b.txt");
    QCOMPARE(link(path8(path).constData(), path8(otherName).constData()), 0);
    const QString neighbour = userFile(otherFolder + QStringLiteral("/c.txt"));

    const QString copy = copyOfKilledSave(path);

    QVERIFY2(copy.startsWith(inCache ? saveCase.cacheFolder() : folder + QStringLiteral("/.a.txt.crash-copy-")), qPrintable(copy));
    QCOMPARE(contentOf(copy), oldContent);
    QCOMPARE(crashCopyFoundAsOrdinaryUser(path), copy);
    QCOMPARE(crashCopyFoundAsOrdinaryUser(otherName), copy);
    QCOMPARE(crashCopyFoundAsOrdinaryUser(neighbour), QStringLiteral("<none>"));
}

void TestCrashCopies::cacheNamesAreOneToOne_data()
{
    QTest::addColumn<QString>("killed");
    QTest::addColumn<QString>("other");
    QTest::newRow("a/b killed") << "a/b" << "a%b";
    QTest::newRow("a%b killed") << "a%b" << "a/b";
}

// "x/a/b" and "x/a%b" read the same once "/" is "%": their copies in the
// cache folder still have names of their own, and each file is offered its
// own copy alone.
void TestCrashCopies::cacheNamesAreOneToOne()
{
    QFETCH(QString, killed);
    QFETCH(QString, other);
    if (!runningAsRoot())
        QSKIP("a folder that the ordinary user may not write needs root");
    const QString folder = saveCase.folderFor(false, QStringLiteral("x"));
    QVERIFY(QDir().mkdir(folder + QStringLiteral("/a")));
    for (const QString &name : {killed, other})
        userFile(folder + QLatin1Char('/') + name);

    const QString copy = copyOfKilledSave(folder + QLatin1Char('/') + killed);

    QVERIFY2(copy.startsWith(saveCase.cacheFolder() + QLatin1Char('/') + cacheStemOf(folder + QLatin1Char('/') + killed)),
             qPrintable(copy));
    QCOMPARE(crashCopyFoundAsOrdinaryUser(folder + QLatin1Char('/') + killed), copy);
    QCOMPARE(crashCopyFoundAsOrdinaryUser(folder + QLatin1Char('/') + other), QStringLiteral("<none>"));
}

void TestCrashCopies::namedAsBefore_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("offeredTo");
    QTest::newRow("a/b alone") << QStringList{u"a/b"_s} << "a/b";
    QTest::newRow("a%b alone") << QStringList{u"a%b"_s} << "a%b";
    QTest::newRow("both") << QStringList{u"a/b"_s, u"a%b"_s} << "";
}

// A copy that an earlier version left in the cache folder under the name of
// before, the path with each "/" made "%", is offered to the one file whose
// path reads so, and to none while two files share that name.
void TestCrashCopies::namedAsBefore()
{
    QFETCH(QStringList, files);
    QFETCH(QString, offeredTo);
    const QString folder = saveCase.folderFor(false, QStringLiteral("x"));
    QVERIFY(QDir().mkdir(folder + QStringLiteral("/a")));
    for (const QString &name : files)
        userFile(folder + QLatin1Char('/') + name);
    QVERIFY(QDir().mkpath(saveCase.cacheFolder()) && handToOrdinaryUser(saveCase.cacheFolder()));
    const QString copy = saveCase.cacheFolder() + QLatin1Char('/') +
                         QString(folder + QStringLiteral("/a/b")).replace(QLatin1Char('/'), QLatin1Char('%')) +
                         QStringLiteral(".crash-copy-Ab12Cd");
    writeContent(copy, "old");
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner) && handToOrdinaryUser(copy));

    for (const QString &name : files)
        QCOMPARE(crashCopyFoundAsOrdinaryUser(folder + QLatin1Char('/') + name),
                 name == offeredTo ? copy : QStringLiteral("<none>"));
    QVERIFY(QFileInfo::exists(copy));
}

void TestCrashCopies::stoppedOnceAllIsWritten_data()
{
    QTest::addColumn<qsizetype>("oldSize");
    QTest::addColumn<bool>("offered");
    QTest::newRow("the old content as long: the file is whole") << newContent.size() << false;
    QTest::newRow("the old content longer: its end is still there") << newContent.size() + 100 << true;
}

// A save in place stopped once all of its new content is written, before
// the file is cut to its size: its note tells the checksum, so that opening
// the file removes a copy no longer needed, and offers one while the file
// still holds more than the new content.
void TestCrashCopies::stoppedOnceAllIsWritten()
{
    QFETCH(qsizetype, oldSize);
    QFETCH(bool, offered);
#ifndef __x86_64__
    QSKIP("the system call filter is written for x86-64");
#endif
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    writeContent(path, randomBytes(oldSize));
    QVERIFY(handToOrdinaryUser(path));
    QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);

    const QString outcome = outcomeAsOrdinaryUser([&] {
        if (!endAtFtruncate())
            throw std::runtime_error("no system call filter");
        replaceFileContent(path, newContent);
    });

    QCOMPARE(outcome, QStringLiteral("<signal %1>").arg(SIGSYS));
    const QStringList copies = filesIn(folder).filter(QStringLiteral(".crash-copy-"));
    QCOMPARE(copies.size(), 1);
    const QString copy = folder + QLatin1Char('/') + copies.first();
    const QString note = QString(copy).replace(QStringLiteral(".crash-copy-"), QStringLiteral(".crash-note-"));
    ContentChecksum checksum;
    checksum.add(newContent);
    QVERIFY2(contentOf(note).endsWith("\nchecksum " + hex(checksum.value()) + '\n'), contentOf(note).constData());
    if (!offered)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Removed crash copy ")));

    QCOMPARE(crashCopyFoundAsOrdinaryUser(path), offered ? copy : QStringLiteral("<none>"));
    QCOMPARE(QFileInfo::exists(copy), offered);
    QCOMPARE(QFileInfo::exists(note), offered);
    QCOMPARE(contentOf(path).first(newContent.size()), newContent);
}

void TestCrashCopies::completedSaveNotOffered_data()
{
    QTest::addColumn<bool>("checksumNoted");
    QTest::addColumn<bool>("wholeOnDisk");
    QTest::addColumn<bool>("offered");
    QTest::newRow("noted, the new content wholly on disk") << true << true << false;
    QTest::newRow("noted, one byte of the new content missing") << true << false << true;
    QTest::newRow("not noted, the new content wholly on disk") << false << true << true;
}

// A save stopped after its new content was all written and noted, but before
// its copy went, leaves a copy that is no longer needed: opening the file
// removes it and its note, and logs that, rather than offer to undo the save.
// A file that does not hold what the note says is still offered its copy.
void TestCrashCopies::completedSaveNotOffered()
{
    QFETCH(bool, checksumNoted);
    QFETCH(bool, wholeOnDisk);
    QFETCH(bool, offered);
    const QString folder = saveCase.folderFor(true);
    const QString path = userFile(folder + QStringLiteral("/bio.dat"));
    QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
    const QString copy = copyOfKilledSave(path);
    const QString note = QString(copy).replace(QStringLiteral(".crash-copy-"), QStringLiteral(".crash-note-"));
    QVERIFY2(QFileInfo::exists(note), qPrintable(note));
    QVERIFY(contentOf(note).contains("size " + QByteArray::number(newContent.size()) + '\n'));
    QVERIFY(!contentOf(note).contains("checksum"));

    // As the save leaves it once all is written: the file holds the new
    // content in place, and the note its checksum.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray onDisk = wholeOnDisk ? newContent : QByteArray(newContent).replace(newContent.size() - 1, 1, "o");
    QCOMPARE(file.write(onDisk), onDisk.size());
    file.close();
    if (checksumNoted) {
        ContentChecksum checksum;
        checksum.add(newContent);
        QFile noteFile(note);
        QVERIFY(noteFile.open(QIODevice::Append));
        noteFile.write("checksum " + hex(checksum.value()) + '\n');
    }
    if (!offered)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Removed crash copy .*: the save of .* completed$")));

    QCOMPARE(crashCopyFoundAsOrdinaryUser(path), offered ? copy : QStringLiteral("<none>"));
    QCOMPARE(QFileInfo::exists(copy), offered);
    QCOMPARE(QFileInfo::exists(note), offered);
    QCOMPARE(contentOf(path), onDisk);
}

QTEST_GUILESS_MAIN(TestCrashCopies)
#include "tst_crashcopies.moc"
