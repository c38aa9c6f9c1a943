// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

#include <functional>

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
// text, which lets the program's events run while it works so that the
// windows stay painted. While one runs, nothing may start another, close its
// window or take away what it writes into:
// - the user's input is dropped, but for the Cancel button of a load or a
//   search and Escape, which cancel it; keys typed meanwhile are not kept
//   for later;
// - commands that still arrive are refused (running() tells the main window);
// - opens and close queries are put off until it has ended (deferWhileRunning).
//
// File drops are left to the application's event filters installed after
// this one, which see them first; any drag they leave is refused.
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

    TaskProgressBar *progress;
    // A task started inside another, which refusing the commands prevents,
    // would end within it.
    int depth = 0;
    std::function<void()> cancelling;
    bool cancelRequested = false;
    QList<std::function<void()>> deferred;
};
