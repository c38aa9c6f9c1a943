// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a save that fails or is refused leaves as it was, taken before it and
// compared after it: a file's content to the byte and the node that holds
// it (its type and mode, owner and group, how many names it has, its inode
// and file system, its size and the time it was modified, where a link
// leads, every extended attribute, ACLs and capabilities among them); of a
// folder, all that of itself and of everything in it.
//
// The times of the last access and of the last change of status are left
// out: reading the file changes the one, and a write in place whose old
// content and time are put back changes the other.

#include "steps.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

class KeptFile
{
public:
    // Each aspect of a node by its name ("owner", "content", ...).
    using NodeState = QMap<QString, QByteArray>;

    explicit KeptFile(const QString &path) : path_(path) { takeTree(QFile::encodeName(path), QByteArray()); }

    // Whether the file is as it was, but for the aspects named; a file that
    // is not, or whose content could not be read to tell, fails the test,
    // saying what differs.
    [[nodiscard]] bool isAsItWas(const QStringList &besides = {}) const
    {
        const QStringList problems = unreadable() + changesTo(KeptFile(path_), besides);
        if (!problems.isEmpty())
            return FAIL_STEP(qPrintable(QStringLiteral("not as it was: ") + problems.join(QStringLiteral("; "))));
        return true;
    }

    // The aspects of the file itself, as taken.
    NodeState state() const { return nodes.value(QByteArray()); }

private:
    // Content held whole up to this size, so that a report says where it
    // differs; a larger one (files of gigabytes, mostly holes) by a digest
    // of its data and where that lies.
    static constexpr qint64 wholeContentLimit = qint64(64) << 20;

    static QByteArray number(qint64 value) { return QByteArray::number(value); }

    void takeTree(const QByteArray &path, const QByteArray &name)
    {
        struct stat status;
        if (lstat(path.constData(), &status) != 0) {
            nodes.insert(name, {{QStringLiteral("existence"), "none"}});
            return;
        }
        NodeState node{
            {QStringLiteral("type and mode"), QByteArray::number(status.st_mode, 8)},
            {QStringLiteral("owner"), number(status.st_uid) + ':' + number(status.st_gid)},
            {QStringLiteral("names"), number(qint64(status.st_nlink))},
            {QStringLiteral("file system"), number(qint64(status.st_dev))},
            {QStringLiteral("inode"), number(qint64(status.st_ino))},
            {QStringLiteral("size"), number(status.st_size)},
            {QStringLiteral("modified"), number(status.st_mtim.tv_sec) + '.' + number(status.st_mtim.tv_nsec).rightJustified(9, '0')},
        };
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
            node.insert(QStringLiteral("device"), number(qint64(status.st_rdev)));
        if (S_ISLNK(status.st_mode)) {
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            target.truncate(std::max<ssize_t>(readlink(path.constData(), target.data(), size_t(target.size())), 0));
            node.insert(QStringLiteral("link to"), target);
        }
        takeAttributes(path, node);
        if (S_ISREG(status.st_mode))
            takeContent(path, status.st_size, node);
        nodes.insert(name, node);
        if (S_ISDIR(status.st_mode))
            takeEntries(path, name);
    }

    static void takeAttributes(const QByteArray &path, NodeState &node)
    {
        QByteArray names(65536, Qt::Uninitialized);
        names.truncate(std::max<ssize_t>(llistxattr(path.constData(), names.data(), size_t(names.size())), 0));
        for (const QByteArray &attribute : names.split('\0')) {
            if (attribute.isEmpty())
                continue;
            QByteArray value(65536, Qt::Uninitialized);
            value.truncate(std::max<ssize_t>(
                lgetxattr(path.constData(), attribute.constData(), value.data(), size_t(value.size())), 0));
            node.insert(QStringLiteral("attribute ") + QString::fromLatin1(attribute), value);
        }
    }

    static void takeContent(const QByteArray &path, qint64 size, NodeState &node)
    {
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            node.insert(QStringLiteral("content unreadable"), std::strerror(errno));
            return;
        }
        QByteArray content;
        // Chained through each piece: quick where a file is hundreds of
        // megabytes, and no fault of a save makes two pieces alike.
        size_t digest = 0;
        QByteArray piece(1 << 20, Qt::Uninitialized);
        const bool whole = size <= wholeContentLimit;
        // The data that a file of holes holds, each piece where it lies.
        off_t at = whole ? 0 : lseek(descriptor, 0, SEEK_DATA);
        while (at >= 0) {
            const off_t end = whole ? size : lseek(descriptor, at, SEEK_HOLE);
            if (!whole)
                digest = qHashMulti(digest, qint64(at), qint64(end));
            for (ssize_t got = 0; at < end; at += got) {
                got = pread(descriptor, piece.data(), size_t(std::min<off_t>(piece.size(), end - at)), at);
                if (got <= 0)
                    break;
                if (whole)
                    content.append(piece.constData(), got);
                else
                    digest = qHashBits(piece.constData(), size_t(got), digest);
            }
            at = whole ? -1 : lseek(descriptor, end, SEEK_DATA);
        }
        close(descriptor);
        node.insert(QStringLiteral("content"), whole ? content : "digest " + QByteArray::number(quint64(digest), 16));
    }

    void takeEntries(const QByteArray &path, const QByteArray &name)
    {
        DIR *folder = opendir(path.constData());
        if (!folder) {
            nodes[name].insert(QStringLiteral("entries unreadable"), std::strerror(errno));
            return;
        }
        while (const dirent *entry = readdir(folder)) {
            const QByteArray entryName(entry->d_name);
            if (entryName != "." && entryName != "..")
                takeTree(path + '/' + entryName, name.isEmpty() ? entryName : name + '/' + entryName);
        }
        closedir(folder);
    }

    QString shownName(const QByteArray &name) const
    {
        return name.isEmpty() ? path_ : path_ + QLatin1Char('/') + QFile::decodeName(name);
    }

    QStringList unreadable() const
    {
        QStringList problems;
        for (auto node = nodes.cbegin(); node != nodes.cend(); ++node)
            for (const QString &aspect : {QStringLiteral("content unreadable"), QStringLiteral("entries unreadable")})
                if (node->contains(aspect))
                    problems.append(QStringLiteral("%1: %2, %3").arg(shownName(node.key()), aspect,
                                                                      QString::fromLocal8Bit(node->value(aspect))));
        return problems;
    }

    // Printable as it is, otherwise in hexadecimal; a long value by its start.
    static QString shown(const QByteArray &value)
    {
        const bool printable = std::all_of(value.begin(), value.end(), [](char byte) { return byte >= 32 && byte < 127; });
        const QByteArray text = printable ? value : "0x" + value.toHex();
        return QString::fromLatin1(text.size() > 80 ? text.first(80) + "..." : text);
    }

    static QString contentChange(const QByteArray &before, const QByteArray &now)
    {
        if (before.startsWith("digest ") || now.startsWith("digest "))
            return QStringLiteral("its data differs");
        qsizetype at = 0;
        while (at < before.size() && at < now.size() && before[at] == now[at])
            ++at;
        return QStringLiteral("%1 bytes, now %2, the first that differs at %3").arg(before.size()).arg(now.size()).arg(at);
    }

    // Each as "where: aspect: what changed".
    QStringList changesTo(const KeptFile &now, const QStringList &besides) const
    {
        QStringList changes;
        QList<QByteArray> names = nodes.keys();
        for (const QByteArray &name : now.nodes.keys())
            if (!nodes.contains(name))
                names.append(name);
        const NodeState none{{QStringLiteral("existence"), "none"}};
        for (const QByteArray &name : std::as_const(names)) {
            const NodeState &was = nodes.contains(name) ? nodes[name] : none;
            const NodeState &is = now.nodes.contains(name) ? now.nodes[name] : none;
            if (was.contains(QStringLiteral("existence")) || is.contains(QStringLiteral("existence"))) {
                if (was != is)
                    changes.append(shownName(name) + (is.contains(QStringLiteral("existence"))
                                                          ? QStringLiteral(": existence: gone")
                                                          : QStringLiteral(": existence: new")));
                continue;
            }
            QStringList aspects = was.keys();
            for (const QString &aspect : is.keys())
                if (!was.contains(aspect))
                    aspects.append(aspect);
            for (const QString &aspect : std::as_const(aspects)) {
                if (besides.contains(aspect))
                    continue;
                if (was.value(aspect) == is.value(aspect) && was.contains(aspect) == is.contains(aspect))
                    continue;
                const auto valueIn = [&aspect](const NodeState &node) {
                    return node.contains(aspect) ? shown(node[aspect]) : QStringLiteral("none");
                };
                const QString what = aspect == QLatin1String("content") && was.contains(aspect) && is.contains(aspect)
                                         ? contentChange(was[aspect], is[aspect])
                                         : QStringLiteral("%1, now %2").arg(valueIn(was), valueIn(is));
                changes.append(QStringLiteral("%1: %2: %3").arg(shownName(name), aspect, what));
            }
        }
        return changes;
    }

    QString path_;
    // By the name below the file, "" for the file itself.
    QMap<QByteArray, NodeState> nodes;
};
