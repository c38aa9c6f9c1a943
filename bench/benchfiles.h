#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

inline QString writeBenchFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline void writeAndSync(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(path));
    fsync(file.handle());
}
