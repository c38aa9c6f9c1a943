// SPDX-License-Identifier: GPL-3.0-or-later
#include "biofile.h"
#include "filereplace.h"
#include "filestatus.h"
#include "keptfile.h"
#include "savecases.h"
#include "testfiles.h"

#include <QtTest>

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Loads and saves under the limits that a system sets: the size of the files
// a process writes (ulimit -f), its address space (ulimit -v) and the length
// of a name. Each runs as an ordinary user in a child process, which may
// set a limit for itself alone.
class TestSaveLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileSizeLimit_data();
    void fileSizeLimit();
    void addressSpaceLimitInSave_data();
    void addressSpaceLimitInSave();
    void addressSpaceLimitInLoad();
    void longNames_data();
    void longNames();
    void noPlaceForACrashCopy_data();
    void noPlaceForACrashCopy();
    void crashCopyOfALongName_data();
    void crashCopyOfALongName();

private:
    // A file of the ordinary user's with old content, and its names: a
    // second name makes a save write in place.
    QString fileWithNames(const QString &folder, const QString &name, const QByteArray &content, bool inPlace);

    SaveCase saveCase;
    QStringList names;
};

namespace {

void sinkInPieces(const ByteSink &sink, const QByteArray &content)
{
    for (qsizetype at = 0; at < content.size(); at += Megabyte)
        sink(QByteArrayView(content).sliced(at, std::min(Megabyte, content.size() - at)));
}

} // namespace

void TestSaveLimits::init()
{
    saveCase.setUp();
}

void TestSaveLimits::cleanup()
{
    saveCase.tearDown();
}

QString TestSaveLimits::fileWithNames(const QString &folder, const QString &name, const QByteArray &content, bool inPlace)
{
    const QString path = folder + QLatin1Char('/') + name;
    writeContent(path, content);
    handToOrdinaryUser(path);
    names = QStringList{name};
    if (inPlace) {
        link(path8(path).constData(), path8(folder + QStringLiteral("/other name")).constData());
        names.append(QStringLiteral("other name"));
        names.sort();
    }
    return path;
}

void TestSaveLimits::fileSizeLimit_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<qsizetype>("oldSize");

    for (const bool inPlace : {true, false}) {
        const char *how = inPlace ? "in place" : "renamed";
        QTest::addRow("new content past the limit, %s", how) << inPlace << qsizetype(Megabyte);
        QTest::addRow("old content past the limit, %s", how) << inPlace << qsizetype(3 * Megabyte);
    }
}

// A write past the limit fails as on a full disk, and the save with it: the
// program goes on, and the old file is as it was, whichever way it was to
// be written.
void TestSaveLimits::fileSizeLimit()
{
    QFETCH(bool, inPlace);
    QFETCH(qsizetype, oldSize);
    const QString folder = saveCase.folderFor(true);
    const QByteArray old = randomBytes(oldSize);
    const QString path = fileWithNames(folder, QStringLiteral("bio.dat"), old, inPlace);
    const KeptFile kept(path);
    const QByteArray content(3 * Megabyte, 'n');

    const QString outcome = outcomeAsOrdinaryUser([&] {
        const rlimit limit{rlim_t(2 * Megabyte), rlim_t(2 * Megabyte)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            throw std::runtime_error("no limit set");
        replaceFileContent(path, content.size(), [&](const ByteSink &sink) { sinkInPieces(sink, content); });
    });

    QCOMPARE(outcome, QStringLiteral("Stream write error"));
    QVERIFY(kept.isAsItWas());
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(saveCase.crashCopiesInCache(), QStringList());
}

void TestSaveLimits::addressSpaceLimitInSave_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in place") << true;
    QTest::newRow("renamed") << false;
}

// The memory runs out while the new content is made, after its first piece
// was written: the save fails with its message and the old file stays.
void TestSaveLimits::addressSpaceLimitInSave()
{
    QFETCH(bool, inPlace);
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    const QString folder = saveCase.folderFor(true);
    const QByteArray old = randomBytes(3 * Megabyte);
    const QString path = fileWithNames(folder, QStringLiteral("bio.dat"), old, inPlace);
    const KeptFile kept(path);
    const QByteArray piece(Megabyte, 'n');

    const QString outcome = outcomeAsOrdinaryUser([&] {
        const AddressSpaceLimit limit(8 * Megabyte);
        if (!limit.lowered())
            throw std::runtime_error("no limit set");
        replaceFileContent(path, 2 * piece.size(), [&](const ByteSink &sink) {
            sink(piece);
            const QByteArray more(512 * Megabyte, 'n');
            sink(QByteArrayView(more).first(piece.size()));
        });
    });

    QCOMPARE(outcome, QStringLiteral("Not enough memory to save file ") + path);
    QVERIFY(kept.isAsItWas());
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(saveCase.crashCopiesInCache(), QStringList());
}

void TestSaveLimits::addressSpaceLimitInLoad()
{
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(256 * Megabyte));
    file.close();

    const QString outcome = outcomeAsOrdinaryUser([&] {
        const AddressSpaceLimit limit(8 * Megabyte);
        if (!limit.lowered())
            throw std::runtime_error("no limit set");
        ReadBioLines(path);
    });

    QCOMPARE(outcome, QStringLiteral("Not enough memory to open file ") + path);
}

void TestSaveLimits::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inPlace");

    const QString ascii(250, QLatin1Char('n'));
    const QString accented(125, QChar(0xE9));
    const QString longest(255, QLatin1Char('l'));
    for (const bool inPlace : {false, true}) {
        const char *how = inPlace ? "in place" : "renamed";
        QTest::addRow("250 letters, %s", how) << ascii << inPlace;
        QTest::addRow("125 two-byte letters, %s", how) << accented << inPlace;
        QTest::addRow("255 letters, %s", how) << longest << inPlace;
    }
}

// A name as long as the file system takes leaves room for the names of a
// save's own files: the new content still replaces the file by a rename,
// and a crash copy still goes beside the file.
void TestSaveLimits::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, inPlace);
    const QString folder = saveCase.folderFor(false);
    const QString path = fileWithNames(folder, name, "old\0\0"_ba, inPlace);
    const FileStamp before = stampOf(path);

    QCOMPARE(errorOf([&] { WriteBioLines(path, {"new"}); }), QStringLiteral("<no error>"));

    QCOMPARE(contentOf(path), "new\0\0"_ba);
    QCOMPARE(stampOf(path).inode == before.inode, inPlace);
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(saveCase.crashCopiesInCache(), QStringList());
}

void TestSaveLimits::noPlaceForACrashCopy_data()
{
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("reason");
    QTest::newRow("HOME and XDG_CACHE_HOME unset") << "unset" << "no such file or directory";
    QTest::newRow("a cache folder that cannot be made") << "not made" << "permission denied";
    QTest::newRow("a read-only cache folder") << "read-only" << "permission denied";
    QTest::newRow("a file that the user may write but not read") << "write-only file" << "";
}

// A file with two names in a folder that takes no new file must be written
// in place, and a crash copy made first; where neither that folder nor the
// cache folder takes one, or the file cannot be read to make one, the save
// says so and why, and the file is as it was, to the byte.
void TestSaveLimits::noPlaceForACrashCopy()
{
    QFETCH(QString, cache);
    QFETCH(QString, reason);
    const passwd *user = getpwuid(ordinaryUser().uid);
    QVERIFY(user);
    const QByteArray home = user->pw_dir;
    const bool writeOnly = cache == QLatin1String("write-only file");
    if (!writeOnly && !runningAsRoot())
        QSKIP("a folder that the ordinary user may not write needs root");
    if (cache == QLatin1String("unset") && access((home + "/.cache").constData(), F_OK) == 0)
        QSKIP("the ordinary user has a cache folder of its own");
    QString cacheFolder = QFile::decodeName(home) + QStringLiteral("/.cache/bioedit");
    if (cache != QLatin1String("unset")) {
        const QString readOnly = saveCase.folderFor(false, QStringLiteral("cache of root"));
        cacheFolder = readOnly + QStringLiteral("/bioedit");
        if (cache == QLatin1String("read-only"))
            QVERIFY(QDir().mkdir(cacheFolder));
        qputenv("XDG_CACHE_HOME", path8(readOnly));
    }
    const QString folder = saveCase.folderFor(writeOnly);
    const QByteArray old = randomBytes(2 * Megabyte);
    const QString path = fileWithNames(folder, QStringLiteral("bio.dat"), old, true);
    // Taken while the test may read it; a write-only file is given its mode
    // back once the save is done, to be compared whole.
    const KeptFile kept(path);
    const QFile::Permissions permissions = QFile::permissions(path);
    if (writeOnly)
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    const QFile::Permissions whileSaved = QFile::permissions(path);

    const QString outcome = outcomeAsOrdinaryUser([&] {
        if (cache == QLatin1String("unset") && (unsetenv("HOME") != 0 || unsetenv("XDG_CACHE_HOME") != 0))
            throw std::runtime_error("the environment kept them");
        WriteBioLines(path, {"new"});
    });

    if (writeOnly)
        QCOMPARE(outcome, QStringLiteral("Cannot save file %1: its old content cannot be read for a crash copy").arg(path));
    else
        QCOMPARE(outcome, QStringLiteral("Cannot save file %1: no place for a crash copy of its old content: its folder takes "
                                         "no new file (permission denied), nor does the cache folder %2 (%3)")
                              .arg(path, cacheFolder, reason));
    QCOMPARE(QFile::permissions(path), whileSaved);
    QVERIFY(QFile::setPermissions(path, permissions));
    QVERIFY(kept.isAsItWas());
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(filesIn(cacheFolder), QStringList());
}

void TestSaveLimits::crashCopyOfALongName_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("beside the file") << false;
    QTest::newRow("in the cache folder") << true;
}

// A save killed while it writes a file with a long name in place leaves a
// crash copy whose name fits and is found for that file, and for no other
// whose name begins or ends the same.
void TestSaveLimits::crashCopyOfALongName()
{
    QFETCH(bool, readOnlyFolder);
    const QString folder = saveCase.folderFor(true);
    const QString common(240, QLatin1Char('c'));
    const QByteArray old = randomBytes(2 * Megabyte);
    const QString path = fileWithNames(folder, common + QStringLiteral("-mine"), old, !readOnlyFolder);
    const QString sibling = folder + QStringLiteral("/other-") + common;
    const QString twin = folder + QLatin1Char('/') + common + QStringLiteral("-twin");
    for (const QString &other : {sibling, twin}) {
        writeContent(other, "other");
        handToOrdinaryUser(other);
    }
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QByteArray piece(Megabyte, 'n');

    const QString outcome = outcomeAsOrdinaryUser([&] {
        replaceFileContent(path, 2 * piece.size(), [&](const ByteSink &sink) {
            sink(piece);
            raise(SIGKILL);
        });
    });

    QCOMPARE(outcome, QStringLiteral("<signal %1>").arg(SIGKILL));
    const QStringList sideFiles = readOnlyFolder ? saveCase.crashCopiesInCache() : filesIn(folder).filter(QStringLiteral(".crash-"));
    QCOMPARE(sideFiles.filter(QStringLiteral(".crash-copy-")).size(), 1);
    QCOMPARE(sideFiles.filter(QStringLiteral(".crash-note-")).size(), 1);
    for (const QString &name : sideFiles)
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
    const QString found = crashCopyFoundAsOrdinaryUser(path);
    QVERIFY2(found.contains(QStringLiteral(".crash-copy-")), qPrintable(found));
    QCOMPARE(contentOf(found), old);
    QCOMPARE(crashCopyFoundAsOrdinaryUser(sibling), QStringLiteral("<none>"));
    QCOMPARE(crashCopyFoundAsOrdinaryUser(twin), QStringLiteral("<none>"));
}

QTEST_GUILESS_MAIN(TestSaveLimits)
#include "tst_savelimits.moc"
