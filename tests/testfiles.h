#pragma once

#include "fileaccess.h"

#include <QFile>
#include <QtTest>

#include <functional>

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void writeContent(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A file of the given size that takes no room on disk.
inline void writeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

// The message of the error that the operation raised.
inline QString errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const FileError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}
