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
    return qobject_cast<TfrmViewForm *>(window->widget());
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
// made for them; gives every window of the main window, in order.
inline QList<QMdiSubWindow *> openFilesIn(TfrmMain &window, const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (const QString &name : names) {
        paths.append(QDir(folder).filePath(name));
        writeContent(paths.last(), "text");
    }
    window.OpenFiles(paths);
    return window.findChild<QMdiArea *>()->subWindowList();
}

// Makes a window the active one, its editor with the keyboard.
inline void activateView(QMdiSubWindow *subWindow)
{
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
    QsciScintilla *memo = viewOf(subWindow)->Memo1();
    memo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), memo);
}

inline void clickWindowsMenu(TfrmMain &window, const char *item)
{
    clickMenuItem(&window, window.findChild<QMenu *>(QStringLiteral("mnuWindows")),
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
