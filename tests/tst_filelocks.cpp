// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerror.h"
#include "filestatus.h"
#include "fileread.h"
#include "filereplace.h"
#include "filelock.h"
#include "keptfile.h"
#include "savecases.h"
#include "testfiles.h"

#include <QtTest>

#include <signal.h>
#include <unistd.h>

// Loads and saves of one file at the same moment, in two processes: each
// holds the file for its whole run, so that what is on disk is always one
// save's whole content, and the second one waits a short while for the
// first. What interrupted saves leave behind is removed once no save holds it.
class TestFileLocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondWaitsForFirst_data();
    void secondWaitsForFirst();
    void changedWhileWaiting_data();
    void changedWhileWaiting();
    void staleFileRemoved_data();
    void staleFileRemoved();
    void runningSaveKeepsItsFile();
    void crashCopyOfARunningSaveIsNotFound();

private:
    SaveCase saveCase;
};

namespace {

const QByteArray firstContent(3 * Megabyte, 'A');
const QByteArray secondContent(3 * Megabyte, 'B');

// What the first process does once it has begun and waits to be told to go
// on ('g') or to fail ('f').
enum class Hold { PastTheWait, LetGo, Fail };

void save(const QString &path, const QByteArray &content, const Signal *begun = nullptr, const Signal *go = nullptr,
          const std::optional<FileStamp> &replaced = std::nullopt)
{
    replaceFileContent(path, content.size(), [&](const ByteSink &sink) {
        sink(QByteArrayView(content).first(Megabyte));
        if (begun) {
            begun->send('b');
            if (go->wait() != 'g')
                throw FileError(QStringLiteral("Given up"));
        }
        sink(QByteArrayView(content).sliced(Megabyte));
    }, replaced);
}

// A load that reads the whole file; it fails unless it is one save's whole
// content.
void load(const QString &path, const Signal *begun = nullptr, const Signal *go = nullptr)
{
    RegularFileReader reader(path);
    if (begun) {
        begun->send('b');
        if (go->wait() != 'g')
            throw FileError(QStringLiteral("Given up"));
    }
    QByteArray content(reader.size(), Qt::Uninitialized);
    reader.read(content.data(), content.size());
    if (content != firstContent && content != secondContent && content.size() != 3 * Megabyte + 1)
        throw FileError(QStringLiteral("Mixed content"));
}

} // namespace

void TestFileLocks::init()
{
    saveCase.setUp();
}

void TestFileLocks::cleanup()
{
    saveCase.tearDown();
}

void TestFileLocks::secondWaitsForFirst_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("hold");
    QTest::addColumn<QString>("firstOutcome");
    QTest::addColumn<QString>("secondOutcome");
    QTest::addColumn<QString>("onDisk");

    const QString fine = QStringLiteral("<no error>");
    const QString cannotCreate = QStringLiteral("Cannot create file <path>");
    const QString cannotOpen = QStringLiteral("Cannot open file <path>");
    for (const bool inPlace : {true, false}) {
        const char *how = inPlace ? "two names" : "one name";
        QTest::addRow("save, save: the first holds it past the wait, %s", how)
            << inPlace << "save" << "save" << int(Hold::PastTheWait) << fine << cannotCreate << "first";
        QTest::addRow("save, save: the first lets go meanwhile, %s", how)
            << inPlace << "save" << "save" << int(Hold::LetGo) << fine << fine << "second";
        QTest::addRow("save, save: the first fails meanwhile, %s", how)
            << inPlace << "save" << "save" << int(Hold::Fail) << "Given up" << fine << "second";
        QTest::addRow("save, load: the save holds it past the wait, %s", how)
            << inPlace << "save" << "load" << int(Hold::PastTheWait) << fine << cannotOpen << "first";
        QTest::addRow("save, load: the save lets go meanwhile, %s", how)
            << inPlace << "save" << "load" << int(Hold::LetGo) << fine << fine << "first";
        QTest::addRow("load, save: the load holds it past the wait, %s", how)
            << inPlace << "load" << "save" << int(Hold::PastTheWait) << fine << cannotCreate << "old";
        QTest::addRow("load, save: the load lets go meanwhile, %s", how)
            << inPlace << "load" << "save" << int(Hold::LetGo) << fine << fine << "second";
    }
}

// The first process begins and holds the file; the second one begins while
// it does. The first goes on only once the second has given up, or once the
// second has had a moment to begin waiting.
void TestFileLocks::secondWaitsForFirst()
{
    QFETCH(bool, inPlace);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, hold);
    QFETCH(QString, firstOutcome);
    QFETCH(QString, secondOutcome);
    QFETCH(QString, onDisk);
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    const QByteArray old = randomBytes(3 * Megabyte + 1);
    writeContent(path, old);
    QVERIFY(handToOrdinaryUser(path));
    QStringList names{QStringLiteral("bio.dat")};
    if (inPlace) {
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
        names << QStringLiteral("other.dat");
    }
    const KeptFile kept(path);
    const Signal begun, go;

    ChildAsOrdinaryUser firstProcess([&] {
        if (first == QLatin1String("save"))
            save(path, firstContent, &begun, &go);
        else
            load(path, &begun, &go);
    });
    QCOMPARE(begun.wait(), 'b');
    ChildAsOrdinaryUser secondProcess([&] {
        if (second == QLatin1String("save"))
            save(path, secondContent);
        else
            load(path);
    });
    QString secondResult;
    if (Hold(hold) == Hold::PastTheWait) {
        secondResult = secondProcess.outcome();
    } else {
        QTest::qWait(lockWaitMilliseconds / 4);
    }
    go.send(Hold(hold) == Hold::Fail ? 'f' : 'g');
    const QString firstResult = firstProcess.outcome();
    if (secondResult.isEmpty())
        secondResult = secondProcess.outcome();

    QCOMPARE(firstResult, QString(firstOutcome).replace(QStringLiteral("<path>"), path));
    QCOMPARE(secondResult, QString(secondOutcome).replace(QStringLiteral("<path>"), path));
    if (onDisk == QLatin1String("old"))
        QVERIFY(kept.isAsItWas());
    else
        QVERIFY2(contentOf(path) == (onDisk == QLatin1String("first") ? firstContent : secondContent), qPrintable(onDisk));
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(saveCase.crashCopiesInCache(), QStringList());
}

void TestFileLocks::changedWhileWaiting_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<QString>("secondOutcome");
    QTest::addColumn<bool>("firstOnDisk");

    const QString changed = QStringLiteral("Cannot save file <path>: it was changed on disk since it was opened");
    for (const bool inPlace : {true, false}) {
        const char *how = inPlace ? "two names" : "one name";
        QTest::addRow("the first saves, %s", how) << inPlace << false << changed << true;
        QTest::addRow("the first fails, %s", how) << inPlace << true << "<no error>" << false;
    }
}

// Both saves looked at the same version of the file before either began; the
// second one waits for the first and then finds the first one's version in
// its place, which it leaves as it is. A first save that fails leaves the
// version that both looked at, and the second one replaces it.
void TestFileLocks::changedWhileWaiting()
{
    QFETCH(bool, inPlace);
    QFETCH(bool, firstFails);
    QFETCH(QString, secondOutcome);
    QFETCH(bool, firstOnDisk);
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    writeContent(path, randomBytes(3 * Megabyte + 1));
    QVERIFY(handToOrdinaryUser(path));
    if (inPlace)
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
    const FileStamp seen = stampOf(path);
    const Signal begun, go;

    ChildAsOrdinaryUser firstProcess([&] { save(path, firstContent, &begun, &go, seen); });
    QCOMPARE(begun.wait(), 'b');
    ChildAsOrdinaryUser secondProcess([&] { save(path, secondContent, nullptr, nullptr, seen); });
    QTest::qWait(lockWaitMilliseconds / 4);
    go.send(firstFails ? 'f' : 'g');

    QCOMPARE(firstProcess.outcome(), firstFails ? QStringLiteral("Given up") : QStringLiteral("<no error>"));
    QCOMPARE(secondProcess.outcome(), QString(secondOutcome).replace(QStringLiteral("<path>"), path));
    QVERIFY(contentOf(path) == (firstOnDisk ? firstContent : secondContent));
    QCOMPARE(filesIn(folder).size(), inPlace ? 2 : 1);
    QCOMPARE(saveCase.crashCopiesInCache(), QStringList());
}

void TestFileLocks::staleFileRemoved_data()
{
    QTest::addColumn<QString>("leftBy");
    QTest::addColumn<QString>("removedBy");

    for (const char *removedBy : {"load", "save"}) {
        QTest::addRow("new content of a killed save, by the next %s", removedBy) << "killed save" << removedBy;
        QTest::addRow("an unfinished crash copy beside the file, by the next %s", removedBy) << "unfinished copy beside" << removedBy;
        QTest::addRow("an unfinished crash copy in the cache folder, by the next %s", removedBy)
            << "unfinished copy in the cache" << removedBy;
        QTest::addRow("a crash copy's note without its copy, by the next %s", removedBy) << "note without copy" << removedBy;
    }
}

// A file that a save made of its own and that no save holds is what an
// interrupted save left. The next load or save of that file removes it,
// and nothing that only looks like one.
void TestFileLocks::staleFileRemoved()
{
    QFETCH(QString, leftBy);
    QFETCH(QString, removedBy);
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    writeContent(path, firstContent);
    QVERIFY(handToOrdinaryUser(path));
    QStringList lookAlikes{QStringLiteral(".bio.dat.new-ABCDE"), QStringLiteral(".bio.dat.new-ABCDEFG"),
                                 QStringLiteral(".other.dat.new-ABCDEF"), QStringLiteral("bio.dat.new-ABCDEF")};
    for (const QString &name : lookAlikes)
        writeContent(folder + QLatin1Char('/') + name, "not a save's");
    QString stale;
    if (leftBy == QLatin1String("killed save")) {
        const QString outcome = outcomeAsOrdinaryUser([&] {
            replaceFileContent(path, secondContent.size(), [&](const ByteSink &sink) {
                sink(QByteArrayView(secondContent).first(Megabyte));
                raise(SIGKILL);
            });
        });
        QCOMPARE(outcome, QStringLiteral("<signal %1>").arg(SIGKILL));
        const QStringList left = filesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.bio\\.dat\\.new-\\w{6}$")));
        QCOMPARE(left.size(), 1);
        stale = folder + QLatin1Char('/') + left.first();
    } else if (leftBy == QLatin1String("unfinished copy beside")) {
        stale = folder + QStringLiteral("/.bio.dat.new-Xy12Zq");
    } else if (leftBy == QLatin1String("note without copy")) {
        stale = folder + QStringLiteral("/.bio.dat.crash-note-Xy12Zq");
        // A note whose copy is there stays with it.
        for (const char *kept : {"/.bio.dat.crash-copy-Kp34Wr", "/.bio.dat.crash-note-Kp34Wr"}) {
            const QString keptPath = folder + QLatin1String(kept);
            writeContent(keptPath, "kept");
            QVERIFY(QFile::setPermissions(keptPath, QFile::ReadOwner | QFile::WriteOwner) && handToOrdinaryUser(keptPath));
            lookAlikes << QFileInfo(keptPath).fileName();
        }
    } else {
        QVERIFY(QDir().mkpath(saveCase.cacheFolder()) && handToOrdinaryUser(saveCase.cacheFolder()));
        stale = saveCase.cacheFolder() + QLatin1Char('/') + cacheStemOf(path) + QStringLiteral(".new-Xy12Zq");
    }
    if (!QFileInfo::exists(stale)) {
        writeContent(stale, QByteArrayView(firstContent).first(1000).toByteArray());
        QVERIFY(QFile::setPermissions(stale, QFile::ReadOwner | QFile::WriteOwner) && handToOrdinaryUser(stale));
    }

    const QString outcome = outcomeAsOrdinaryUser([&] {
        if (removedBy == QLatin1String("load"))
            readWholeFile(path);
        else
            save(path, secondContent);
    });

    QCOMPARE(outcome, QStringLiteral("<no error>"));
    QVERIFY2(!QFileInfo::exists(stale), qPrintable(stale));
    QStringList expected = lookAlikes + QStringList{QStringLiteral("bio.dat")};
    expected.sort();
    QCOMPARE(filesIn(folder), expected);
}

// A new file's content that a save under way holds is its own: another save
// of the same name removes nothing of it, and both finish with the whole
// content of one.
void TestFileLocks::runningSaveKeepsItsFile()
{
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/new.dat");
    const Signal begun, go;
    ChildAsOrdinaryUser firstProcess([&] { save(path, firstContent, &begun, &go); });
    QCOMPARE(begun.wait(), 'b');
    const QStringList running = filesIn(folder);
    QCOMPARE(running.size(), 1);

    QCOMPARE(outcomeAsOrdinaryUser([&] { save(path, secondContent); }), QStringLiteral("<no error>"));
    QVERIFY(filesIn(folder).contains(running.first()));
    QVERIFY(contentOf(path) == secondContent);
    go.send('g');

    QCOMPARE(firstProcess.outcome(), QStringLiteral("<no error>"));
    QVERIFY(contentOf(path) == firstContent);
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("new.dat")});
}

// While a save writes in place, its crash copy is no crash copy of an
// interrupted save; once the save is killed, it is.
void TestFileLocks::crashCopyOfARunningSaveIsNotFound()
{
    const QString folder = saveCase.folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    const QByteArray old = randomBytes(2 * Megabyte);
    writeContent(path, old);
    QVERIFY(handToOrdinaryUser(path));
    QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
    const Signal begun, go;
    ChildAsOrdinaryUser saving([&] { save(path, firstContent, &begun, &go); });
    QCOMPARE(begun.wait(), 'b');
    QCOMPARE(filesIn(folder).filter(QStringLiteral(".crash-copy-")).size(), 1);

    QCOMPARE(crashCopyFoundAsOrdinaryUser(path), QStringLiteral("<none>"));
    QCOMPARE(saving.kill(), QStringLiteral("<signal %1>").arg(SIGKILL));

    const QString found = crashCopyFoundAsOrdinaryUser(path);
    QVERIFY2(found.startsWith(folder + QStringLiteral("/.bio.dat.crash-copy-")), qPrintable(found));
    QVERIFY(contentOf(found) == old);
}

QTEST_GUILESS_MAIN(TestFileLocks)
#include "tst_filelocks.moc"
