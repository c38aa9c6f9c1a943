// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QProgressBar>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `action` once the progress that a main window shows of a long load
// or save reaches `percent`, from the events that the task lets run, as the
// user's input comes meanwhile. A task whose events run at every step (an
// event interval of 0) runs it however fast the machine is.
inline void whenProgressReaches(QWidget *window, int percent, std::function<void()> action)
{
    auto *progress = window->findChild<QProgressBar *>(QStringLiteral("taskProgress"));
    if (!progress)
        qFatal("the window shows no progress bar");
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(progress, &QProgressBar::valueChanged, progress, [=](int value) {
        if (value < percent || !*connection)
            return;
        QObject::disconnect(*connection);
        QMetaObject::invokeMethod(progress, action, Qt::QueuedConnection);
    });
}
