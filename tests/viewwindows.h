// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainbio.h"
#include "mousewindows.h"
#include "testfiles.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>


// What tests of the main window see of its view windows, and what they do
// with them as a user does.

inline TfrmViewForm *viewOf(const QMdiSubWindow *window)
{
    return window ? qobject_cast<TfrmViewForm *>(window->widget()) : nullptr;
}

// Save, Save All, Close, Edit, Windows and Change View Font: on or off.
inline QList<bool> viewCommandStates(const TfrmMain &window)
{
    const auto action = [&](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    const auto menu = [&](const char *name) { return window.findChild<QMenu *>(QLatin1String(name))->menuAction(); };
    QList<bool> states;
    for (const QAction *command : {action("mnuSave"), action("mnuSaveAll"), action("mnuClose"), menu("mnuEdit"),
                                   menu("mnuWindows"), action("mnuFont")})
        states.append(command->isEnabled());
    return states;
}

inline const QList<bool> allViewCommandsOff(6, false);
inline const QList<bool> allViewCommandsOn(6, true);

inline const QString mainCaption = QStringLiteral("Valdrenn Bio Editor");

inline QString maximizedCaption(const TfrmViewForm *view)
{
    return mainCaption + QStringLiteral(" - [") + view->FileName() + QLatin1Char(']');
}

// Opens files of the given names, each holding "text", in a folder that is
// made for them; gives every window of the main window, in order, a window
// for each name.
[[nodiscard]] inline bool openFilesIn(TfrmMain &window, const QString &folder, const QStringList &names,
                                      QList<QMdiSubWindow *> &windows)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (const QString &name : names) {
        paths.append(QDir(folder).filePath(name));
        writeContent(paths.last(), "text");
    }
    const qsizetype before = window.findChild<QMdiArea *>()->subWindowList().size();
    window.openFiles(paths);
    windows = window.findChild<QMdiArea *>()->subWindowList();
    if (windows.size() != before + names.size())
        return FAIL_STEP(qPrintable(
            QStringLiteral("%1 windows for %2 files opened").arg(windows.size() - before).arg(names.size())));
    return true;
}

// The window in front, as once files have opened; or a failed test.
inline TfrmViewForm *viewInFront(const TfrmMain &window)
{
    QMdiSubWindow *front = window.findChild<QMdiArea *>()->currentSubWindow();
    if (!front)
        return (FAIL_STEP("no view window is in front"), nullptr);
    return viewOf(front);
}

// The window opened last; or a failed test when none is open.
inline TfrmViewForm *newestView(const TfrmMain &window)
{
    const QList<QMdiSubWindow *> windows = window.findChild<QMdiArea *>()->subWindowList();
    if (windows.isEmpty())
        return (FAIL_STEP("no view window opened"), nullptr);
    return viewOf(windows.constLast());
}

// Gives a view's editor the keyboard, once the window manager lets it have it.
[[nodiscard]] inline bool focusEditor(TfrmViewForm *view)
{
    QsciScintilla *memo = view->Memo1();
    memo->setFocus();
    if (!QTest::qWaitFor([memo] { return QApplication::focusWidget() == memo; }, windowStepTimeout))
        return FAIL_STEP(qPrintable(QStringLiteral("the editor of %1 did not get the keyboard").arg(view->FileName())));
    return true;
}

// Makes a window the active one, its editor with the keyboard.
[[nodiscard]] inline bool activateView(QMdiSubWindow *subWindow)
{
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
    return focusEditor(viewOf(subWindow));
}

[[nodiscard]] inline bool clickWindowsMenu(TfrmMain &window, const char *item)
{
    return clickMenuItem(&window, window.findChild<QMenu *>(QStringLiteral("mnuWindows")),
                         window.findChild<QAction *>(QLatin1String(item)));
}

// The windows as a cascade from the top left corner: each at two thirds of
// the client area, one step below and right of the one before it.
inline void verifyCascade(const QList<QMdiSubWindow *> &windows)
{
    QVERIFY(windows.size() > 1);
    const QSize client = windows[0]->mdiArea()->viewport()->size();
    const int step = windows[1]->y() - windows[0]->y();
    QVERIFY(step > 0);
    for (int i = 0; i < windows.size(); ++i) {
        QCOMPARE(windows[i]->pos(), QPoint(i * step, i * step));
        QVERIFY(qAbs(windows[i]->width() - client.width() * 2 / 3) <= 1);
        QVERIFY(qAbs(windows[i]->height() - client.height() * 2 / 3) <= 1);
    }
}
