// SPDX-License-Identifier: GPL-3.0-or-later
#include "biofile.h"
#include "fileerror.h"
#include "filestatus.h"
#include "filereplace.h"
#include "hangbound.h"
#include "keptfile.h"
#include "savecases.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <linux/capability.h>
#include <memory>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The test's temporary folder is on the disk's file system: ext4 on this
// project's machines, which keeps user xattrs and ACLs. tmpfs keeps ACLs, but
// user xattrs only since Linux 6.6 (the kernel here, 6.18, does; Debian 12's
// own, 6.1, does not). Rows that need what a file system lacks are skipped,
// saying which.

namespace {

// A record file of many records, so that a save that cut it short would show.
QByteArray oldRecordFile()
{
    return "old record\0"_ba.repeated(2000) + '\0';
}

bool setAttribute(const QString &path, const QString &name, const QByteArray &value)
{
    return lsetxattr(path8(path).constData(), name.toLatin1().constData(), value.constData(), size_t(value.size()), 0) == 0;
}

// An access ACL in the form the kernel takes as system.posix_acl_access:
// read and write for the owner, the given user and the mask, read for the
// group, nothing for others.
QByteArray aclGranting(uid_t user)
{
    enum : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };
    const quint32 undefined = quint32(-1);
    const struct { quint16 tag, permissions; quint32 id; } entries[] = {
        {UserObj, 6, undefined}, {User, 6, quint32(user)}, {GroupObj, 4, undefined}, {Mask, 6, undefined}, {Other, 0, undefined}};
    QByteArray acl;
    const quint32 version = qToLittleEndian(quint32(2));
    acl.append(reinterpret_cast<const char *>(&version), sizeof version);
    for (const auto &entry : entries) {
        const quint16 tag = qToLittleEndian(entry.tag), permissions = qToLittleEndian(entry.permissions);
        const quint32 id = qToLittleEndian(entry.id);
        acl.append(reinterpret_cast<const char *>(&tag), sizeof tag);
        acl.append(reinterpret_cast<const char *>(&permissions), sizeof permissions);
        acl.append(reinterpret_cast<const char *>(&id), sizeof id);
    }
    return acl;
}

// The file capability of a program that may bind low ports.
QByteArray bindCapability()
{
    vfs_cap_data capability{};
    capability.magic_etc = qToLittleEndian(quint32(VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE));
    capability.data[0].permitted = qToLittleEndian(quint32(1u << CAP_NET_BIND_SERVICE));
    return QByteArray(reinterpret_cast<const char *>(&capability), sizeof capability);
}

const char UserAttribute[] = "user.origin";
const char AclAttribute[] = "system.posix_acl_access";
const char CapabilityAttribute[] = "security.capability";

QByteArray valueOf(const QString &attribute)
{
    if (attribute == QLatin1String(AclAttribute))
        return aclGranting(4242);
    if (attribute == QLatin1String(CapabilityAttribute))
        return bindCapability();
    return "Valdrenn archive";
}

// A group that no one is in, for a row that the test's user cannot have.
const uint NoGroup = uint(-1);

QString fileSystemOf(const QString &path)
{
    return QString::fromLatin1(QStorageInfo(path).fileSystemType());
}

QString outcomeOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const FileError &error) {
        return error.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("<bad_alloc>");
    }
    return QStringLiteral("<no error>");
}

// A save as root runs in the test process, one as an ordinary user in a
// child process.
QString outcomeOfSave(bool asOrdinaryUser, const std::function<void()> &save)
{
    return asOrdinaryUser ? outcomeAsOrdinaryUser(save) : errorOf(save);
}

void makeReadOnly(const QString &folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther);
}

} // namespace

class TestFileReplace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saves_data();
    void saves();
    void createsAMissingFile();
    void measuresOnlyToWriteInPlace_data();
    void measuresOnlyToWriteInPlace();
    void keepsPermissionsAndFollowsSymlinks_data();
    void keepsPermissionsAndFollowsSymlinks();
    void writesHardLinksInPlace_data();
    void writesHardLinksInPlace();
    void notesTheWayOfEachSave_data();
    void notesTheWayOfEachSave();
    void keepsTheOldFileWhenWritingFails_data();
    void keepsTheOldFileWhenWritingFails();
    void crashCopyNeedsRoom_data();
    void crashCopyNeedsRoom();
    void crashCopyOutlivesAKilledSave_data();
    void crashCopyOutlivesAKilledSave();
    void keepsOwnerModeAndAttributes_data();
    void keepsOwnerModeAndAttributes();
    void refusesWhatItMustNotReplace_data();
    void refusesWhatItMustNotReplace();

private:
    QString folderFor(bool asOrdinaryUser) { return saveCase.folderFor(asOrdinaryUser); }
    bool mountSmallDisk(const QString &at, const char *size);
    QStringList crashCopiesInCache() const;

    SaveCase saveCase;
    // The case's place and its cache folder (SaveCase).
    QTemporaryDir *place = nullptr;
    QString cache;
    QStringList mounts;
};

void TestFileReplace::init()
{
    saveCase.setUp();
    place = saveCase.place.get();
    cache = saveCase.cache;
}

void TestFileReplace::cleanup()
{
    for (const QString &mountPoint : std::as_const(mounts))
        umount2(path8(mountPoint).constData(), MNT_DETACH);
    mounts.clear();
    saveCase.tearDown();
}

bool TestFileReplace::mountSmallDisk(const QString &at, const char *size)
{
    const QByteArray options = "size="_ba + size + ",mode=0755";
    if (!QDir().mkpath(at) || mount("tmpfs", path8(at).constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    mounts << at;
    return true;
}

QStringList TestFileReplace::crashCopiesInCache() const
{
    return filesIn(cache + QStringLiteral("/bioedit"));
}

// Saving in a writable or a read-only folder, where there is room and on a
// full disk, as root and as an ordinary user. As an ordinary user in a
// read-only folder the content is written in place; a full disk fails then
// before one byte changes, as it does when renaming.
void TestFileReplace::saves_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<bool>("asOrdinaryUser");
    for (const bool readOnlyFolder : {false, true})
        for (const bool fullDisk : {false, true})
            for (const bool asOrdinaryUser : {false, true})
                QTest::addRow("%s folder, %s, as %s", readOnlyFolder ? "read-only" : "writable", fullDisk ? "full disk" : "room",
                              asOrdinaryUser ? "ordinary user" : "root")
                    << readOnlyFolder << fullDisk << asOrdinaryUser;
}

void TestFileReplace::saves()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, fullDisk);
    QFETCH(bool, asOrdinaryUser);
    if (!asOrdinaryUser && !runningAsRoot())
        QSKIP("saving as root needs root");
    const QString folder = place->filePath(QStringLiteral("folder"));
    if (fullDisk) {
        if (!runningAsRoot())
            QSKIP("mounting a small file system needs root");
        if (!mountSmallDisk(folder, "64k"))
            QSKIP("cannot mount a tmpfs here");
    } else {
        QVERIFY(QDir().mkdir(folder));
    }
    const QString path = folder + QStringLiteral("/bio.dat");
    const QByteArray old = oldRecordFile();
    writeContent(path, old);
    if (asOrdinaryUser) {
        QVERIFY(handToOrdinaryUser(folder));
        QVERIFY(handToOrdinaryUser(path));
    }
    if (readOnlyFolder)
        makeReadOnly(folder);
    const KeptFile kept(path);

    const QByteArray line = fullDisk ? QByteArray(200 * 1024, 'x') : "new"_ba;
    const QString outcome = outcomeOfSave(asOrdinaryUser, [&] { WriteBioLines(path, {line}); });

    QCOMPARE(outcome, fullDisk ? QStringLiteral("Stream write error") : QStringLiteral("<no error>"));
    // Left untouched, not written and put back.
    if (fullDisk)
        QVERIFY(kept.isAsItWas());
    else
        QCOMPARE(contentOf(path), "new\0\0"_ba);
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("bio.dat")});
    QCOMPARE(crashCopiesInCache(), QStringList());
}

void TestFileReplace::measuresOnlyToWriteInPlace_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("fullDisk");
    for (const bool inPlace : {false, true})
        for (const bool fullDisk : {false, true})
            QTest::addRow("%s, %s", inPlace ? "in place" : "renamed", fullDisk ? "full disk" : "room")
                << inPlace << fullDisk;
}

// A content whose size is measured only if asked is written in one pass
// where a new file is renamed into place, and measured once before the
// first byte changes where it is written in place. A full disk fails either
// way with the old file as it was and nothing left beside it.
void TestFileReplace::measuresOnlyToWriteInPlace()
{
    QFETCH(bool, inPlace);
    QFETCH(bool, fullDisk);
    const QString folder = place->filePath(QStringLiteral("folder"));
    if (fullDisk) {
        if (!runningAsRoot())
            QSKIP("mounting a small file system needs root");
        if (!mountSmallDisk(folder, "256k"))
            QSKIP("cannot mount a tmpfs here");
    } else {
        QVERIFY(QDir().mkdir(folder));
    }
    const QString path = folder + QStringLiteral("/bio.dat");
    const QByteArray old = randomBytes(64 * 1024);
    writeContent(path, old);
    QStringList names{QStringLiteral("bio.dat")};
    if (inPlace) {
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
        names << QStringLiteral("other.dat");
    }
    const KeptFile kept(path);
    const QByteArray content = randomBytes(fullDisk ? 1024 * 1024 : 100 * 1000);
    int measured = 0;

    const QString outcome = errorOf([&] {
        replaceFileContent(path, ContentSize::measuredIfNeeded([&] {
                               ++measured;
                               return qint64(content.size());
                           }),
                           [&](const ByteSink &sink) {
                               for (qsizetype at = 0; at < content.size(); at += 4096)
                                   sink(QByteArrayView(content).sliced(at, std::min<qsizetype>(4096, content.size() - at)));
                           });
    });

    QCOMPARE(outcome, fullDisk ? QStringLiteral("Stream write error") : QStringLiteral("<no error>"));
    QCOMPARE(measured, inPlace ? 1 : 0);
    if (fullDisk)
        QVERIFY(kept.isAsItWas());
    else
        QVERIFY(contentOf(path) == content);
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(crashCopiesInCache(), QStringList());
}

void TestFileReplace::createsAMissingFile()
{
    const QString folder = folderFor(false);
    const QString path = folder + QStringLiteral("/new.txt");
    const QString reference = folder + QStringLiteral("/reference.txt");
    // Made as any new file is: its mode from the umask (or the folder's
    // default ACL).
    QVERIFY(QFile(reference).open(QIODevice::WriteOnly));

    const FileStamp stamp = replaceFileContent(path, "new content"_ba);

    QCOMPARE(contentOf(path), "new content"_ba);
    QCOMPARE(QFile::permissions(path), QFile::permissions(reference));
    QCOMPARE(stamp, stampOf(path));
    QCOMPARE(stamp.size, qint64(11));
    QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("new.txt"), QStringLiteral("reference.txt")}));
}

// A link stays a link, and the file it leads to gets the content and keeps
// its permissions; a link that leads nowhere yet leads to a new file.
void TestFileReplace::keepsPermissionsAndFollowsSymlinks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("relative link") << "folder/target.dat" << QStringList{QStringLiteral("link.dat")} << false << true;
    QTest::newRow("absolute link") << "folder/target.dat" << QStringList{QStringLiteral("link.dat")} << true << true;
    QTest::newRow("link to a link") << "folder/target.dat"
                                    << QStringList{QStringLiteral("link.dat"), QStringLiteral("middle.dat")} << false
                                    << true;
    QTest::newRow("link into another folder")
        << "other/target.dat" << QStringList{QStringLiteral("link.dat")} << false << true;
    QTest::newRow("dangling link") << "folder/target.dat" << QStringList{QStringLiteral("link.dat")} << false << false;
}

void TestFileReplace::keepsPermissionsAndFollowsSymlinks()
{
    QFETCH(QString, target);
    QFETCH(QStringList, links);
    QFETCH(bool, absolute);
    QFETCH(bool, targetExists);
    const QDir dir(place->path());
    QVERIFY(dir.mkpath(QFileInfo(dir.filePath(target)).path()));
    QVERIFY(dir.mkpath(QStringLiteral("folder")));
    const QString targetPath = dir.filePath(target);
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    if (targetExists) {
        writeContent(targetPath, "old\0\0"_ba);
        QVERIFY(QFile::setPermissions(targetPath, permissions));
    }
    QString next = absolute ? targetPath : QDir(dir.filePath(QStringLiteral("folder"))).relativeFilePath(targetPath);
    for (auto link = links.crbegin(); link != links.crend(); ++link) {
        QCOMPARE(symlink(path8(next).constData(), path8(dir.filePath(QStringLiteral("folder/") + *link)).constData()),
                 0);
        next = *link;
    }
    const QString link = dir.filePath(QStringLiteral("folder/") + links.first());

    WriteBioLines(link, {"new"});

    for (const QString &name : links)
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder/") + name)).isSymLink());
    QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(targetPath).canonicalFilePath());
    QCOMPARE(contentOf(targetPath), "new\0\0"_ba);
    if (targetExists)
        QCOMPARE(QFile::permissions(targetPath) & 0x7077, permissions);
    const QString targetFolder = QFileInfo(targetPath).path();
    QStringList expected = QStringList{QStringLiteral("target.dat")} +
                           (targetFolder == dir.filePath(QStringLiteral("folder")) ? links : QStringList());
    expected.sort();
    QCOMPARE(filesIn(targetFolder), expected);
}

// A file with more than one name is written in place: every name sees the new
// content of the one same file, whether it grows, shrinks or comes in many
// pieces.
void TestFileReplace::writesHardLinksInPlace_data()
{
    QTest::addColumn<qsizetype>("oldSize");
    QTest::addColumn<qsizetype>("newSize");

    QTest::newRow("longer") << qsizetype(1000) << qsizetype(5000);
    QTest::newRow("shorter") << qsizetype(5000) << qsizetype(1000);
    QTest::newRow("same size") << qsizetype(3000) << qsizetype(3000);
    QTest::newRow("emptied") << qsizetype(1000) << qsizetype(0);
    QTest::newRow("from empty") << qsizetype(0) << qsizetype(1000);
    QTest::newRow("in pieces") << qsizetype(100) << qsizetype(3 * Megabyte + 12345);
}

void TestFileReplace::writesHardLinksInPlace()
{
    QFETCH(qsizetype, oldSize);
    QFETCH(qsizetype, newSize);
    const QString folder = folderFor(false);
    const QString path = folder + QStringLiteral("/bio.dat");
    const QString other = folder + QStringLiteral("/other name.dat");
    writeContent(path, QByteArray(oldSize, 'o'));
    QCOMPARE(link(path8(path).constData(), path8(other).constData()), 0);
    const FileStamp before = stampOf(path);
    const QByteArray content = randomBytes(newSize);

    const FileStamp stamp = replaceFileContent(path, content.size(), [&](const ByteSink &sink) {
        for (qsizetype at = 0; at < content.size(); at += Megabyte)
            sink(QByteArrayView(content).sliced(at, std::min(Megabyte, content.size() - at)));
    });

    QCOMPARE(contentOf(path), content);
    QCOMPARE(contentOf(other), content);
    QCOMPARE(stamp, stampOf(other));
    QCOMPARE(stamp.inode, before.inode);
    QCOMPARE(stamp.size, qint64(newSize));
    QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("bio.dat"), QStringLiteral("other name.dat")}));
    QCOMPARE(crashCopiesInCache(), QStringList());
}

namespace {

QStringList fileLogNotes;

void noteFileLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("bioedit.file"))
        fileLogNotes.append(message);
}

} // namespace

// Switched on, the file layer's log tells which way each save went.
void TestFileReplace::notesTheWayOfEachSave_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<QStringList>("notes");
    const QString path = QStringLiteral("\"%1/bio.dat\"");
    QTest::newRow("new file") << 0 << QStringList{QStringLiteral("saved as a new file ") + path};
    QTest::newRow("one name") << 1 << QStringList{QStringLiteral("saved by renaming a new file over ") + path};
    QTest::newRow("two names") << 2
                               << QStringList{QStringLiteral("crash copy beside ") + path,
                                              QStringLiteral("saved in place ") + path};
}

void TestFileReplace::notesTheWayOfEachSave()
{
    QFETCH(int, names);
    QFETCH(QStringList, notes);
    const QString folder = folderFor(false);
    const QString path = folder + QStringLiteral("/bio.dat");
    if (names > 0)
        writeContent(path, "old");
    if (names > 1)
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
    fileLogNotes.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("bioedit.file=true"));
    const QtMessageHandler previous = qInstallMessageHandler(noteFileLog);
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });

    replaceFileContent(path, "new");

    for (QString &note : notes)
        note = note.arg(QFileInfo(folder).canonicalFilePath());
    QCOMPARE(fileLogNotes, notes);
}

// Whatever goes wrong while the content is produced or written, renamed or
// written in place, the old file keeps its content byte for byte and no
// other file is left.
void TestFileReplace::keepsTheOldFileWhenWritingFails_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("outcome");

    for (const bool inPlace : {false, true}) {
        const char *how = inPlace ? "in place" : "renamed";
        QTest::addRow("producing fails, %s", how) << "FileError" << inPlace << "Cannot open file elsewhere";
        QTest::addRow("out of memory, %s", how) << "bad_alloc" << inPlace << "Not enough memory to save file <path>";
        QTest::addRow("too few bytes, %s", how) << "too few" << inPlace << "Stream write error";
        QTest::addRow("too many bytes, %s", how) << "too many" << inPlace << "Stream write error";
    }
}

void TestFileReplace::keepsTheOldFileWhenWritingFails()
{
    QFETCH(QString, failure);
    QFETCH(bool, inPlace);
    QFETCH(QString, outcome);
    const QString folder = folderFor(false);
    const QString path = folder + QStringLiteral("/bio.dat");
    // Longer than what is written before the failure, so that putting the old
    // content back is seen.
    const QByteArray old = randomBytes(3 * Megabyte);
    writeContent(path, old);
    QStringList names{QStringLiteral("bio.dat")};
    if (inPlace) {
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
        names << QStringLiteral("other.dat");
    }
    const KeptFile kept(path);
    const QByteArray piece(Megabyte, 'n');

    const QString result = outcomeOf([&] {
        replaceFileContent(path, 2 * Megabyte, [&](const ByteSink &sink) {
            sink(piece);
            if (failure == QLatin1String("FileError"))
                throw FileError(QStringLiteral("Cannot open file elsewhere"));
            if (failure == QLatin1String("bad_alloc"))
                throw std::bad_alloc();
            if (failure == QLatin1String("too many")) {
                sink(piece);
                sink("x");
            }
        });
    });

    QCOMPARE(result, QString(outcome).replace(QStringLiteral("<path>"), path));
    // Renamed, it was not touched; in place, it was put back with its time.
    QVERIFY(kept.isAsItWas());
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(crashCopiesInCache(), QStringList());
}

// A crash copy that finds no room beside the file goes to the cache folder;
// when it finds none there either, the save fails before the file changes.
void TestFileReplace::crashCopyNeedsRoom_data()
{
    QTest::addColumn<bool>("cacheOnTheFullDisk");

    QTest::newRow("cache on another disk") << false;
    QTest::newRow("cache on the full disk") << true;
}

void TestFileReplace::crashCopyNeedsRoom()
{
    QFETCH(bool, cacheOnTheFullDisk);
    if (!runningAsRoot())
        QSKIP("mounting a small file system needs root");
    const QString disk = place->filePath(QStringLiteral("small"));
    if (!mountSmallDisk(disk, "192k"))
        QSKIP("cannot mount a tmpfs here");
    if (cacheOnTheFullDisk) {
        cache = disk + QStringLiteral("/cache");
        qputenv("XDG_CACHE_HOME", path8(cache));
    }
    // Two names, so that it is written in place; the disk holds it once, not
    // twice.
    const QString path = disk + QStringLiteral("/bio.dat");
    const QByteArray old = randomBytes(100 * 1024);
    writeContent(path, old);
    QCOMPARE(link(path8(path).constData(), path8(disk + QStringLiteral("/other.dat")).constData()), 0);
    const QByteArray content(old.size(), 'n');
    const KeptFile kept(path);

    const QString outcome = errorOf([&] { replaceFileContent(path, content); });

    QCOMPARE(outcome, cacheOnTheFullDisk ? QStringLiteral("Stream write error") : QStringLiteral("<no error>"));
    if (cacheOnTheFullDisk)
        QVERIFY(kept.isAsItWas());
    else
        QCOMPARE(contentOf(path), content);
    QCOMPARE(filesIn(disk), (QStringList{QStringLiteral("bio.dat"), QStringLiteral("other.dat")}));
    QCOMPARE(crashCopiesInCache(), QStringList());
}

// Killed while it writes in place, a save leaves the file with the first
// piece of the new content over the old one, and a crash copy with the whole
// old content where the README says: beside the file when its folder takes
// one, otherwise in the cache folder, named after the file's full path.
void TestFileReplace::crashCopyOutlivesAKilledSave_data()
{
    QTest::addColumn<bool>("readOnlyFolder");

    QTest::newRow("two names, beside the file") << false;
    QTest::newRow("read-only folder, in the cache folder") << true;
}

void TestFileReplace::crashCopyOutlivesAKilledSave()
{
    QFETCH(bool, readOnlyFolder);
    const QString folder = folderFor(true);
    const QString path = folder + QStringLiteral("/bio.dat");
    const QByteArray old = randomBytes(2 * Megabyte);
    writeContent(path, old);
    QVERIFY(handToOrdinaryUser(path));
    if (readOnlyFolder)
        makeReadOnly(folder);
    else
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
    const QByteArray piece(Megabyte, 'n');

    const QString outcome = outcomeAsOrdinaryUser([&] {
        replaceFileContent(path, 2 * piece.size(), [&](const ByteSink &sink) {
            sink(piece);
            raise(SIGKILL);
        });
    });

    QCOMPARE(outcome, QStringLiteral("<signal %1>").arg(SIGKILL));
    QCOMPARE(contentOf(path), piece + old.mid(piece.size()));
    const QString where = readOnlyFolder ? cache + QStringLiteral("/bioedit") : folder;
    const QString name = readOnlyFolder ? cacheStemOf(path) : QStringLiteral(".bio.dat");
    const QStringList copies =
        QDir(where).entryList({name + QStringLiteral(".crash-copy-??????")}, QDir::Files | QDir::Hidden);
    QCOMPARE(copies.size(), 1);
    QVERIFY(contentOf(where + QLatin1Char('/') + copies.first()) == old);
    const QString note = QString(copies.first()).replace(QStringLiteral(".crash-copy-"), QStringLiteral(".crash-note-"));
    QVERIFY2(QFileInfo::exists(where + QLatin1Char('/') + note), qPrintable(note));
    // Its names, the one crash copy and its note, nothing else.
    const qsizetype names = readOnlyFolder ? 1 : 2;
    QCOMPARE(filesIn(folder).size() + crashCopiesInCache().size(), names + 2);
}

// Owner, group, the whole mode and every extended attribute outlive a save,
// renamed or (two names) written in place: root saving someone else's file,
// an ordinary user saving a file of its own with another of its groups, or
// someone else's file that all may write, which it cannot give a new file.
void TestFileReplace::keepsOwnerModeAndAttributes_data()
{
    QTest::addColumn<bool>("asOrdinaryUser");
    QTest::addColumn<bool>("onTmpfs");
    QTest::addColumn<int>("names");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("attribute");

    const OrdinaryUser user = ordinaryUser();
    const uint otherUser = 65534, otherGroup = 100, someoneElse = 0;
    const uint usersOtherGroup = user.otherGroup.value_or(NoGroup);
    struct Case
    {
        const char *name;
        bool asOrdinaryUser;
        uint owner, group;
        int mode;
        const char *attribute;
    };
    const Case cases[] = {
        {"root: another owner and group, setgid, user xattr", false, otherUser, otherGroup, 02644, UserAttribute},
        {"root: setuid and setgid program of another owner", false, otherUser, otherGroup, 06755, ""},
        {"root: read-only", false, 0, 0, 0444, ""},
        {"root: sticky, another owner", false, otherUser, 0, 01640, ""},
        {"root: ACL for another user", false, otherUser, otherGroup, 0660, AclAttribute},
        {"root: file capability", false, 0, 0, 0755, CapabilityAttribute},
        {"user: own file, another of its groups, setgid, user xattr", true, user.uid, usersOtherGroup, 02664, UserAttribute},
        {"user: own setuid program", true, user.uid, user.group, 04755, ""},
        {"user: someone else's file that all may write", true, someoneElse, someoneElse, 0666, ""},
    };
    for (const Case &row : cases)
        for (const bool onTmpfs : {false, true})
            for (const int names : {1, 2})
                QTest::addRow("%s, %s, %s", row.name, onTmpfs ? "tmpfs" : "disk", names == 1 ? "one name" : "two names")
                    << row.asOrdinaryUser << onTmpfs << names << row.owner << row.group << row.mode
                    << QString::fromLatin1(row.attribute);
}

void TestFileReplace::keepsOwnerModeAndAttributes()
{
    QFETCH(bool, asOrdinaryUser);
    QFETCH(bool, onTmpfs);
    QFETCH(int, names);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, mode);
    QFETCH(QString, attribute);
    if (!asOrdinaryUser && !runningAsRoot())
        QSKIP("saving as root needs root");
    if (group == NoGroup)
        QSKIP("the test's user is in no other group");
    const QString folder = folderFor(asOrdinaryUser);
    QVERIFY(!folder.isEmpty());
    if (onTmpfs && !runningAsRoot())
        QSKIP("mounting a tmpfs needs root");
    if (onTmpfs && (!mountSmallDisk(folder, "1m") || (asOrdinaryUser && !handToOrdinaryUser(folder))))
        QSKIP("cannot mount a tmpfs here");
    const QString path = folder + QStringLiteral("/bio.dat");
    writeContent(path, "old\0\0"_ba);
    if (lchown(path8(path).constData(), owner, group) != 0)
        QSKIP("giving a file to someone else needs root");
    if (!attribute.isEmpty() && !setAttribute(path, attribute, valueOf(attribute)))
        QSKIP(qPrintable(QStringLiteral("%1 here keeps no %2 attribute").arg(fileSystemOf(folder), attribute)));
    QCOMPARE(chmod(path8(path).constData(), mode_t(mode)), 0);
    if (names == 2)
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other.dat")).constData()), 0);
    const KeptFile kept(path);
    QCOMPARE(kept.state().value(u"owner"_s), QByteArray::number(owner) + ':' + QByteArray::number(group));
    QCOMPARE(kept.state().value(u"type and mode"_s), QByteArray::number(S_IFREG | mode, 8));
    QVERIFY(attribute.isEmpty() || kept.state().contains(u"attribute "_s + attribute));

    const QString outcome = outcomeOfSave(asOrdinaryUser, [&] { WriteBioLines(path, {"new"}); });

    QCOMPARE(outcome, QStringLiteral("<no error>"));
    QCOMPARE(contentOf(path), "new\0\0"_ba);
    // A new file renamed into place (one name) or the same one (two).
    QVERIFY(kept.isAsItWas({u"content"_s, u"size"_s, u"modified"_s, u"inode"_s}));
    if (names == 2)
        QCOMPARE(contentOf(folder + QStringLiteral("/other.dat")), "new\0\0"_ba);
    QCOMPARE(filesIn(folder).size(), names);
}

// Only regular files are replaced; anything else fails at once (a FIFO is
// never opened in a way that waits for a reader) and stays as it was.
void TestFileReplace::refusesWhatItMustNotReplace_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("name");

    QTest::newRow("character device") << "device" << "null";
    QTest::newRow("FIFO") << "FIFO" << "fifo";
    QTest::newRow("link to a FIFO") << "link to a FIFO" << "link.dat";
    QTest::newRow("link loop") << "link loop" << "a.dat";
    QTest::newRow("link to itself") << "link to itself" << "self.dat";
    QTest::newRow("loop in the folders") << "loop in the folders" << "loop/bio.dat";
    QTest::newRow("read-only file, ordinary user") << "read-only file" << "bio.dat";
}

void TestFileReplace::refusesWhatItMustNotReplace()
{
    QFETCH(QString, node);
    QFETCH(QString, name);
    const bool asOrdinaryUser = node == QLatin1String("read-only file");
    const QString folder = folderFor(asOrdinaryUser);
    const QDir dir(folder);
    const QString path = dir.filePath(name);
    auto linkTo = [&](const char *target, const QString &link) {
        return symlink(target, path8(dir.filePath(link)).constData()) == 0;
    };
    if (node == QLatin1String("device")) {
        if (!runningAsRoot())
            QSKIP("making a device node needs root");
        QCOMPARE(mknod(path8(path).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else if (node == QLatin1String("FIFO")) {
        QCOMPARE(mkfifo(path8(path).constData(), 0666), 0);
    } else if (node == QLatin1String("link to a FIFO")) {
        QCOMPARE(mkfifo(path8(dir.filePath(QStringLiteral("fifo"))).constData(), 0666), 0);
        QVERIFY(linkTo("fifo", name));
    } else if (node == QLatin1String("link loop")) {
        QVERIFY(linkTo("b.dat", name) && linkTo("a.dat", QStringLiteral("b.dat")));
    } else if (node == QLatin1String("link to itself")) {
        QVERIFY(linkTo("self.dat", name));
    } else if (node == QLatin1String("loop in the folders")) {
        QVERIFY(linkTo("loop", QStringLiteral("loop")));
    } else {
        writeContent(path, "old");
        QVERIFY(handToOrdinaryUser(path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const KeptFile kept(folder);

    // Writing to a FIFO that no one reads would wait for ever.
    const std::optional<QString> outcome = outcomeWithinHangBound([asOrdinaryUser, path] {
        return outcomeOfSave(asOrdinaryUser, [path] { replaceFileContent(path, "new"_ba); });
    });

    QVERIFY2(outcome, "the save did not end");
    QCOMPARE(*outcome, QStringLiteral("Cannot create file ") + path);
    QVERIFY(kept.isAsItWas());
    QCOMPARE(crashCopiesInCache(), QStringList());
}

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_filereplace.moc"
