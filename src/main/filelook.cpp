// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelook.h"

#include "errorbox.h"
#include "longtaskguard.h"
#include "viewchld.h"

#include <QApplication>
#include <QWidget>

#include <utility>

FileLook::FileLook(QWidget *window, LongTaskGuard *tasks, std::function<TfrmViewForm *()> activeView,
                   const LoadOptions &options)
    : QObject(window), window(window), tasks(tasks), activeView(std::move(activeView)), options(options)
{
}

void FileLook::lookSoon()
{
    if (pending)
        return;
    pending = true;
    // Queued, and put off while a task runs, as longtaskguard.h tells.
    QMetaObject::invokeMethod(this, &FileLook::look, Qt::QueuedConnection);
}

// Not while a dialog or a menu is open, which the window's question would
// come over; after a load or save, which its question would interrupt.
void FileLook::look()
{
    pending = false;
    if (tasks->deferWhileRunning([this] { lookSoon(); }))
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || !window->isActiveWindow())
        return;
    if (TfrmViewForm *view = activeView())
        runReportingErrors(window, [&] { view->followFileOnDisk(options); });
}
