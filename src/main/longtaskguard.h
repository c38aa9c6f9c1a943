// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TaskProgressBar;
class TfrmViewForm;
enum class FileOperation;

// Thrown by a task's progress report once the user cancelled the task.
struct TaskCancelled
{
};

// Told how far a task has got, in percent.
using TaskReport = std::function<void(int percent)>;

// One long task at a time: a view window's load or save, or a search in its
// text. It is the program's only filter on all of the application's events.
//
// How the program stays re-entrant while a task runs; every place that lets
// events run or puts work off for the event loop points here.
// - Who lets events run: a task that has run for a while lets them run at
//   intervals (TaskProgressBar::letEventsRun), so that the windows stay
//   painted. No dialog is opened inside a task but one queued before it
//   began (see below): a task's failure is shown once it has ended.
// - What runs meanwhile: painting, layout, timers, the window system's own
//   events (exposure, activation, focus), and calls queued for the event loop
//   (QMetaObject::invokeMethod, QTimer::singleShot), each as if no task ran;
//   those that could start another task, close its window or ask the user
//   something check first, and wait.
// - What is refused: the user's input to any widget (keys, the mouse, the
//   wheel, context menus, drags, touch, input methods, and closing a window),
//   dropped at once and not kept for later; and every command that still
//   arrives, by a shortcut of its own or triggered as a screen reader does
//   (running() tells the main window, which refuses it).
// - What still reaches its widget: the Cancel button of a load or a search,
//   and Escape, which cancel it; the drags that admit() is told of, as the
//   files that a file manager drops onto the main window; and a dialog that
//   opens inside the task, such as the box of an edit refused just before
//   the task began, queued as the editor shows it: its own loop holds the
//   task until it is answered.
// - What waits: opening files (dropped, or named on the command line), the
//   session's close query, and the look at a file changed on disk, which
//   deferWhileRunning keeps and runs from the event loop once the task has
//   ended, in the order they came.
// A task started inside another (which refusing the commands prevents) would
// end within it.
class LongTaskGuard : public QObject
{
    Q_OBJECT

public:
    explicit LongTaskGuard(TaskProgressBar *progress, QObject *parent = nullptr);
    ~LongTaskGuard() override;

    // Follows the loads and saves of a view window.
    void follow(TfrmViewForm *view);
    // Runs `work`, a task on the text of a view window that the user may
    // cancel, as its loads run: `work` is given the report of its progress,
    // which throws TaskCancelled once the user cancelled it. Tells whether
    // the task ran to its end; what else it throws goes on to the caller.
    bool runCancellable(TfrmViewForm *view, const std::function<void(const TaskReport &report)> &work);

    // Lets the input for which `admits` tells true reach its widget while a
    // task runs.
    void admit(std::function<bool(const QObject *watched, const QEvent *event)> admits);

    bool running() const { return depth > 0; }
    // While a task runs, keeps `action` to run once it has ended, from the
    // event loop, and tells so; otherwise does nothing with it.
    bool deferWhileRunning(std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A task without a way to cancel it cannot be cancelled.
    void started(std::function<void()> cancelTask);
    void finished();
    void cancel();
    bool mayReach(QObject *watched, QEvent *event) const;
    bool isInDialogOpenedInside(const QObject *watched) const;

    TaskProgressBar *progress;
    int depth = 0;
    std::function<void()> cancelling;
    QPointer<QWidget> modalAtStart;
    std::function<bool(const QObject *watched, const QEvent *event)> admitted;
    bool cancelRequested = false;
    QList<std::function<void()>> deferred;
};
