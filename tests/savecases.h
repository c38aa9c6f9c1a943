// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the suites on saving share: files of varied bytes, what a folder holds,
// and a place of each case's own with a cache folder of its own.

#include "asuser.h"
#include "sidefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

const qsizetype Megabyte = 1 << 20;

inline QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator random{quint32(size)};
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

inline QByteArray path8(const QString &path)
{
    return QFile::encodeName(path);
}

// Every file in the folder, hidden ones too: what a save must not leave behind.
inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The start of the names of a file's crash copies in the cache folder: a
// hash of its path's bytes, "~" and the path with each "/" made "%".
inline QString cacheStemOf(const QString &path)
{
    const QByteArray hash = QCryptographicHash::hash(path8(path), QCryptographicHash::Sha1).toHex().left(16);
    return QString::fromLatin1(hash) + QLatin1Char('~') + QString(path).replace(QLatin1Char('/'), QLatin1Char('%'));
}

// The crash copy that the ordinary user is offered for the file, or
// "<none>". Looked for in the test's own process, so that what it logs is
// the test's to check.
inline QString crashCopyFoundAsOrdinaryUser(const QString &path)
{
    const ActingAsOrdinaryUser ordinary;
    if (!ordinary.acting())
        return QStringLiteral("<not the ordinary user>");
    const std::optional<CrashCopy> found = findCrashCopy(path);
    return found ? found->path : QStringLiteral("<none>");
}

// A folder of each case's own, which an ordinary user may enter, and the
// case's cache folder, as XDG_CACHE_HOME, owned by the ordinary user.
class SaveCase
{
public:
    void setUp()
    {
        place = std::make_unique<QTemporaryDir>();
        QVERIFY(place->isValid());
        QVERIFY(QFile::setPermissions(place->path(), QFile::permissions(place->path()) | QFile::ExeOther | QFile::ReadOther));
        cache = place->filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkdir(cache));
        QVERIFY(handToOrdinaryUser(cache));
        qputenv("XDG_CACHE_HOME", path8(cache));
    }

    // Folders that a case made read-only or unsearchable are opened again
    // for their removal.
    void tearDown()
    {
        QDirIterator folders(place->path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (folders.hasNext()) {
            const QString folder = folders.next();
            QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner | QFile::ExeOwner);
        }
        place.reset();
    }

    // A new folder in the case's place, owned by whoever is to save into it.
    QString folderFor(bool asOrdinaryUser, const QString &name = QStringLiteral("folder"))
    {
        const QString folder = place->filePath(name);
        if (QDir().mkdir(folder) && (!asOrdinaryUser || handToOrdinaryUser(folder)))
            return folder;
        return QString();
    }

    QString cacheFolder() const { return cache + QStringLiteral("/bioedit"); }
    QStringList crashCopiesInCache() const { return filesIn(cacheFolder()); }

    std::unique_ptr<QTemporaryDir> place;
    QString cache;
};

// A byte sent from one process to another: a child says where it is, or is
// told to go on.
class Signal
{
public:
    Signal()
    {
        if (pipe2(ends, O_CLOEXEC) != 0)
            ends[0] = ends[1] = -1;
    }
    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;
    ~Signal()
    {
        close(ends[0]);
        close(ends[1]);
    }

    void send(char byte) const { static_cast<void>(write(ends[1], &byte, 1)); }
    // The byte sent, or 0 when none came within half a minute.
    char wait() const
    {
        pollfd ready{ends[0], POLLIN, 0};
        char byte = 0;
        if (poll(&ready, 1, 30000) == 1 && read(ends[0], &byte, 1) == 1)
            return byte;
        return 0;
    }

private:
    int ends[2];
};
