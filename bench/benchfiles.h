// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

// One of the 160 bytes 1..31 and 127..255.
inline char outsidePrintable(QRandomGenerator &random)
{
    const int value = random.bounded(1, 161);
    return char(value < 32 ? value : value + 95);
}

// A record file like a large real one: about 1,000,000 records of 20 to 180
// bytes, about 3% of them outside 32..126.
inline QByteArray generatedRecordFile(qsizetype size = 100 * 1000 * 1000)
{
    QRandomGenerator random(7);
    QByteArray file;
    file.reserve(size + 200);
    while (file.size() < size) {
        for (int n = random.bounded(20, 181); n > 0; --n)
            file.append(random.bounded(100) < 3 ? outsidePrintable(random) : char(random.bounded(32, 127)));
        file.append('\0');
    }
    file.append('\0');
    return file;
}

// The parts written one after the other to a new file in dir; its path.
inline QString writeBenchFile(const QTemporaryDir &dir, const QString &name, const QByteArrayList &parts)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (const QByteArray &part : parts)
        if (file.write(part) != part.size())
            qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QString writeBenchFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    return writeBenchFile(dir, name, QByteArrayList{content});
}

// What a safe save cannot do without: the parts written one after the other
// to a new file in the folder of path, synced, renamed over path and the
// folder synced.
inline void replaceBySyncedNewFile(const QString &path, std::initializer_list<QByteArrayView> parts)
{
    const QByteArray finalName = QFile::encodeName(path);
    const QByteArray newName = finalName + ".new";
    const int out = open(newName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        qFatal("cannot write %s", newName.constData());
    for (QByteArrayView part : parts)
        for (qsizetype written = 0; written < part.size();) {
            const ssize_t count = write(out, part.data() + written, size_t(part.size() - written));
            if (count <= 0)
                qFatal("cannot write %s", newName.constData());
            written += count;
        }
    const int folder = open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fsync(out) != 0 || close(out) != 0 || rename(newName.constData(), finalName.constData()) != 0 ||
        fsync(folder) != 0)
        qFatal("cannot replace %s", finalName.constData());
    close(folder);
}
