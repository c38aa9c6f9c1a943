// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>

class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

// How a long task shows and lets the program paint, in milliseconds.
struct ProgressTiming
{
    // A task that runs longer than this shows its progress and from then on
    // lets events run.
    int delay = 500;
    // How often a shown task lets events run: 0 at every step it reports.
    int eventInterval = 50;
};

// Shows a long load or save on the status bar, in percent of the work done,
// once it has run for a while; a load has a button beside it that cancels
// it. From then on it lets the program's events run at intervals, so that
// its windows stay painted; what input may do meanwhile is not decided here.
// Input that came before is read then too: nothing the user did while the
// task ran is left for after it. A short task lets no events run at all.
class TaskProgressBar : public QObject
{
    Q_OBJECT

public:
    TaskProgressBar(QStatusBar *bar, const ProgressTiming &timing);

    void start(bool cancellable);
    void progressed(int percent);
    // Called while input is still held off: the task's last events run here.
    void finish();

    // The button's clicks are taken while a load runs.
    const QWidget *cancelButton() const;

signals:
    void cancelClicked();

private:
    void show();
    void letEventsRun();

    QProgressBar *progress;
    QPushButton *cancel;
    const ProgressTiming timing;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceEvents;
    bool running = false;
    bool cancellable = false;
    bool shown = false;
};
