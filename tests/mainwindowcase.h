// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the suites of the main window share: a folder of the suite's own,
// which may be HOME, and for each test a main window on the screen and
// active, ended afterwards without the questions its unsaved text would ask.
// A suite holds it as RealProgram is held: its initTestCase, init and
// cleanup call the steps, with what is its own around them.

#include "mainbio.h"
#include "steps.h"
#include "testfiles.h"
#include "viewwindows.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class MainWindowCase
{
protected:
    MainWindowCase() = default;
    MainWindowCase(const MainWindowCase &) = delete;
    MainWindowCase &operator=(const MainWindowCase &) = delete;
    // Names that are not UTF-8, which the suites make, are removed with the
    // rest of the folder.
    ~MainWindowCase()
    {
        closeMainWindow();
        removeTree(dir.path());
    }

    // HOME is the suite's folder, or the folder of that name in it, made
    // here: no test reads or writes the user's own files.
    void useOwnHome(const QString &home = QString())
    {
        QVERIFY(dir.isValid());
        const QString path = home.isEmpty() ? dir.path() : dir.filePath(home);
        QVERIFY(QDir().mkpath(path));
        qputenv("HOME", QFile::encodeName(path));
    }

    // A new main window in place of the one there is, shown at its own size
    // or the given one, and active.
    void openMainWindow(const OpeningOptions &options = {}, QSize size = QSize())
    {
        closeMainWindow();
        window = std::make_unique<TfrmMain>(nullptr, options);
        if (size.isValid())
            window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get(), windowStepTimeout));
    }

    // Ends the window without the questions its unsaved text would ask:
    // that text is the test's own, and a question would wait for no one.
    void closeMainWindow()
    {
        if (window)
            for (QMdiSubWindow *subWindow : area()->subWindowList())
                viewOf(subWindow)->Memo1()->setModified(false);
        window.reset();
    }

    QMdiArea *area() const { return window->findChild<QMdiArea *>(); }

    // A file of that content at the name in the suite's folder, its folders
    // made.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        writeContent(path, content);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;
};
