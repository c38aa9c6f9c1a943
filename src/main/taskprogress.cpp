// SPDX-License-Identifier: GPL-3.0-or-later
#include "taskprogress.h"

#include "mainmessages.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

TaskProgressBar::TaskProgressBar(QStatusBar *bar, const ProgressTiming &timing)
    : QObject(bar), progress(new QProgressBar(bar)), cancel(new QPushButton(MainMessages::cancel(), bar)),
      timing(timing)
{
    progress->setObjectName(QStringLiteral("taskProgress"));
    progress->setRange(0, 100);
    cancel->setObjectName(QStringLiteral("cancelLoad"));
    // The keyboard stays with the window that is loading.
    cancel->setFocusPolicy(Qt::NoFocus);
    bar->addPermanentWidget(progress);
    bar->addPermanentWidget(cancel);
    progress->hide();
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, &TaskProgressBar::cancelClicked);
}

const QWidget *TaskProgressBar::cancelButton() const
{
    return cancel;
}

void TaskProgressBar::start(bool cancellable)
{
    running = true;
    this->cancellable = cancellable;
    shown = false;
    sinceStart.start();
    sinceEvents.start();
}

void TaskProgressBar::progressed(int percent)
{
    if (!running)
        return;
    if (!shown && sinceStart.elapsed() >= timing.delay)
        show();
    if (!shown)
        return;
    progress->setValue(percent);
    if (sinceEvents.elapsed() >= timing.eventInterval)
        letEventsRun();
}

void TaskProgressBar::show()
{
    shown = true;
    progress->setValue(0);
    progress->show();
    cancel->setVisible(cancellable);
    letEventsRun();
}

// What may run here, what is refused and what waits: longtaskguard.h.
void TaskProgressBar::letEventsRun()
{
    QApplication::processEvents();
    sinceEvents.start();
}

// A task that let events run does so once more at its end, so that what
// came since its last time is not left for after it.
void TaskProgressBar::finish()
{
    if (shown)
        letEventsRun();
    running = false;
    shown = false;
    progress->hide();
    cancel->hide();
}
