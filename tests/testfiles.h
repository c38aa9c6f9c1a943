// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <filesystem>
#include <functional>

// AddressSanitizer maps far more address space than it uses: limits on it
// are not tried under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// While it lives, the process may map only `headroom` bytes more than it has
// mapped now: its soft limit on the address space (ulimit -v) is lowered and
// then set back.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (getrlimit(RLIMIT_AS, &before) != 0 || !status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("VmSize:"))
                continue;
            const rlimit lowered{rlim_t(line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024 + headroom), before.rlim_max};
            lowered_ = setrlimit(RLIMIT_AS, &lowered) == 0;
        }
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    ~AddressSpaceLimit()
    {
        if (lowered_)
            setrlimit(RLIMIT_AS, &before);
    }

    bool lowered() const { return lowered_; }

private:
    rlimit before{};
    bool lowered_ = false;
};

inline QByteArray contentOf(const QString &path)
{
    using namespace Qt::Literals::StringLiterals;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>"_ba;
}

inline void writeContent(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The same on a path's exact bytes, for names that are not UTF-8.
inline QByteArray contentAt(const QByteArray &path)
{
    using namespace Qt::Literals::StringLiterals;
    QFile file;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<unreadable>"_ba;
    return file.readAll();
}

inline void writeExactly(const QByteArray &path, const QByteArray &content)
{
    QFile file;
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(descriptor >= 0 && file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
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
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// Removes a folder and all it holds, names that are not UTF-8 too, which
// QDir would take for others.
inline void removeTree(const QString &folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
}
