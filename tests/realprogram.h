// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real program, started as from a shell and worked with real keys
// (xdotool types them through the X server), in a folder of its own with a
// home folder and a working folder.

#include "steps.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <sys/resource.h>

// Runs xdotool; tells whether it did what it was asked within ten seconds.
inline bool xdotool(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool keys(const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + keys);
}

inline bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

class RealProgram
{
protected:
    void setUp();
    void tearDown();

    [[nodiscard]] bool start(const QStringList &arguments);
    // Waits until the window of that title has the keyboard, as the window
    // manager gives it to a window that comes up: on a loaded machine, that
    // may take seconds.
    bool hasKeyboard(const QString &title);
    // Closes the active view window, whose text was changed, answering No.
    bool closeChangedWindow();
    // Ctrl+F4 with no view window left: whether the program then ends.
    bool endsOnCtrlF4();
    // The program's mapped address space once it stays the same for a
    // second, in kilobytes; 0 when it does not within twenty seconds.
    qint64 settledAddressSpace();
    // Lowers the running program's limit on its address space to what it
    // has mapped once that has settled between `atLeast` and `atMost`
    // bytes, and `headroom` more.
    bool limitAddressSpace(qint64 headroom, qint64 atLeast = 0, qint64 atMost = std::numeric_limits<qint64>::max());

    QTemporaryDir dir;
    QProcess program;
};

inline void RealProgram::setUp()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work/sub")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.filePath(QStringLiteral("work")));
    program.setProgram(QStringLiteral(BIOEDIT_PROGRAM));
}

inline void RealProgram::tearDown()
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    program.setProgram(QStringLiteral(BIOEDIT_PROGRAM));
    program.setChildProcessModifier({});
}

inline qint64 RealProgram::settledAddressSpace()
{
    qint64 last = -1;
    int unchanged = 0;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        qint64 now = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                now = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        unchanged = now == last ? unchanged + 1 : 0;
        if (unchanged == 5)
            return now;
        last = now;
        QTest::qWait(200);
    }
    return 0;
}

inline bool RealProgram::limitAddressSpace(qint64 headroom, qint64 atLeast, qint64 atMost)
{
    QElapsedTimer waited;
    waited.start();
    const auto within = [&](qint64 mapped) { return mapped * 1024 >= atLeast && mapped * 1024 <= atMost; };
    qint64 mapped = 0;
    while ((mapped = settledAddressSpace()) > 0 && !within(mapped) && waited.elapsed() < 30000) {
    }
    const rlimit limits{rlim_t(mapped * 1024 + headroom), RLIM_INFINITY};
    return within(mapped) && prlimit(pid_t(program.processId()), RLIMIT_AS, &limits, nullptr) == 0;
}

inline bool RealProgram::start(const QStringList &arguments)
{
    program.setArguments(arguments);
    program.start();
    if (!program.waitForStarted(windowStepTimeout))
        return FAIL_STEP(qPrintable(QStringLiteral("the program did not start: ") + program.errorString()));
    return true;
}

inline bool RealProgram::hasKeyboard(const QString &title)
{
    return QTest::qWaitFor(
        [&] {
            QByteArray name;
            return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}, &name) &&
                   name.trimmed() == title.toUtf8();
        },
        20000);
}

inline bool RealProgram::closeChangedWindow()
{
    return keys({QStringLiteral("ctrl+F4")}) && hasKeyboard(QStringLiteral("Confirm")) &&
           keys({QStringLiteral("Escape")}) && hasKeyboard(QStringLiteral("Valdrenn Bio Editor"));
}

// However loaded the machine, an end takes less than half a minute; a
// program that has not ended by then waits for something that never comes.
inline bool RealProgram::endsOnCtrlF4()
{
    return keys({QStringLiteral("ctrl+F4")}) && program.waitForFinished(30000);
}

