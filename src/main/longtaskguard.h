#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TaskProgressBar;
class TfrmViewForm;
enum class FileOperation;

// One long task at a time: a view window's load or save, which lets the
// program's events run while it works so that the windows stay painted.
// While one runs, nothing may start another, close its window or take away
// what it writes into:
// - the user's input is dropped, but for the Cancel button of a load and
//   Escape, which cancel it; keys typed meanwhile are not kept for later;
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

    bool running() const { return depth > 0; }
    // While a task runs, keeps `action` to run once it has ended, from the
    // event loop, and tells so; otherwise does nothing with it.
    bool deferWhileRunning(std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void started(TfrmViewForm *view, FileOperation operation);
    void finished();
    void cancel();
    bool mayReach(QObject *watched, QEvent *event) const;

    TaskProgressBar *progress;
    QPointer<TfrmViewForm> working;
    // A task started inside another, which refusing the commands prevents,
    // would end within it.
    int depth = 0;
    bool cancellable = false;
    QList<std::function<void()>> deferred;
};
