// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A view window shown as a user sees it, for the benchmarks that open files
// in one and time what it does.

#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <ctime>
#include <memory>

inline double processCpuSeconds()
{
    timespec time;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + time.tv_nsec / 1e9;
}

inline void waitForFirstPaint(QWidget *editor)
{
    struct PaintSeen : QObject
    {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } filter;
    QWidget *viewport = static_cast<QAbstractScrollArea *>(editor)->viewport();
    viewport->installEventFilter(&filter);
    viewport->update();
    while (!filter.seen)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    viewport->removeEventFilter(&filter);
}

// Gone before the application, as every widget must be.
inline QMdiArea &benchArea()
{
    static QMdiArea *instance = [] {
        auto *area = new QMdiArea;
        qAddPostRoutine([] { delete instance; });
        return area;
    }();
    if (!instance->isVisible()) {
        instance->resize(1000, 700);
        instance->show();
    }
    return *instance;
}

// A maximized view window with the file loaded and painted.
inline std::unique_ptr<QMdiSubWindow> openView(const QString &path)
{
    auto *view = new TfrmViewForm;
    std::unique_ptr<QMdiSubWindow> window(benchArea().addSubWindow(view));
    window->showMaximized();
    view->LoadFile(path);
    waitForFirstPaint(view->Memo1());
    return window;
}

inline TfrmViewForm *viewOf(const std::unique_ptr<QMdiSubWindow> &window)
{
    return static_cast<TfrmViewForm *>(window->widget());
}
