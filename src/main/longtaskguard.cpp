// SPDX-License-Identifier: GPL-3.0-or-later
#include "longtaskguard.h"

#include "lowmemory.h"
#include "taskprogress.h"
#include "viewchld.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Lists Close among the input, so a window asked to close during a task is held back just as a key
// or a click is. Painting, timers and whatever else is not listed gives false and passes the
// filter.
bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The type is tested first, since the cast holds only for a key event. The ShortcutOverride and
// the release of the same key do not count.
bool isEscapePress(const QEvent *event)
{
    return event->type() == QEvent::KeyPress && static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

} // namespace

LongTaskGuard::LongTaskGuard(TaskProgressBar *progress, QObject *parent) : QObject(parent), progress(progress)
{
    connect(progress, &TaskProgressBar::cancelClicked, this, &LongTaskGuard::cancel);
    qApp->installEventFilter(this);
}

LongTaskGuard::~LongTaskGuard()
{
    // Taken off while the members that eventFilter reads still exist; QObject's own destructor
    // would drop it only after they are gone.
    qApp->removeEventFilter(this);
}

void LongTaskGuard::follow(TfrmViewForm *view)
{
    // The view is held weakly, as the cancel function made here is kept in the guard and could
    // outlast it.
    connect(view, &TfrmViewForm::operationStarted, this, [this, view = QPointer(view)](FileOperation operation) {
        if (operation != FileOperation::Load) {
            // An empty function leaves cancel() nothing to call and keeps mayReach from letting
            // input through to the Cancel button.
            started(nullptr);
            return;
        }
        started([view] {
            if (view)
                view->cancelLoad();
        });
    });
    connect(view, &TfrmViewForm::operationProgress, progress, &TaskProgressBar::progressed);
    connect(view, &TfrmViewForm::operationFinished, this, &LongTaskGuard::finished);
}

void LongTaskGuard::admit(std::function<bool(const QObject *watched, const QEvent *event)> admits)
{
    admitted = std::move(admits);
}

// On true the caller must return, as the action now belongs to the queue. TfrmMain::openFiles
// hands in a call to itself, so a run that meets another task is simply put off again.
bool LongTaskGuard::deferWhileRunning(std::function<void()> action)
{
    if (!running())
        return false;
    deferred.append(std::move(action));
    return true;
}

bool LongTaskGuard::runCancellable(TfrmViewForm *view, const std::function<void(const TaskReport &report)> &work)
{
    const QPointer<TfrmViewForm> working(view);
    started([this] { cancelRequested = true; });
    cancelRequested = false;
    // The flag and the view are looked at after the progress call, because events run there may
    // have set the one or deleted the other. The exception then unwinds `work` from inside its own
    // report.
    const TaskReport report = [this, working](int percent) {
        progress->progressed(percent);
        if (cancelRequested || !working)
            throw TaskCancelled();
    };
    // Ends the task however `work` is left: by returning, by cancellation, or by an exception that
    // goes on to the caller.
    const auto end = qScopeGuard([this] { finished(); });
    try {
        work(report);
    } catch (const TaskCancelled &) {
        return false;
    }
    return true;
}

void LongTaskGuard::started(std::function<void()> cancelTask)
{
    // Only the outermost task sets the state below. With one nested inside, depth goes 1, 2, and
    // finished() takes it back to 1, then 0.
    if (depth++ > 0)
        return;
    cancelling = std::move(cancelTask);
    // A dialog already open now is remembered, so that isInDialogOpenedInside does not take it for
    // one opened during the task.
    modalAtStart = QApplication::activeModalWidget();
    progress->start(bool(cancelling));
}

// What was put off runs from the event loop, once the command that ran the
// task has returned. A load that took the memory may have left windows
// without their image, and a failed one has let that memory go by now.
void LongTaskGuard::finished()
{
    if (depth > 1) {
        --depth;
        return;
    }
    restoreLostWindowImages();
    progress->finish();
    depth = 0;
    cancelling = nullptr;
    // Queued, in the order they came, as the header tells.
    for (std::function<void()> &action : std::exchange(deferred, {}))
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void LongTaskGuard::cancel()
{
    if (cancelling)
        cancelling();
}

// Input comes to a window first and goes on from there to its widgets,
// where it is dropped.
bool LongTaskGuard::mayReach(QObject *watched, QEvent *event) const
{
    if (!isUserInput(event) || watched->isWindowType() || (admitted && admitted(watched, event)) ||
        isInDialogOpenedInside(watched))
        return true;
    return cancelling && watched == progress->cancelButton() && event->type() != QEvent::Close;
}

bool LongTaskGuard::isInDialogOpenedInside(const QObject *watched) const
{
    QWidget *modal = QApplication::activeModalWidget();
    const auto *widget = qobject_cast<const QWidget *>(watched);
    // A widget is not its own ancestor, so the dialog itself is compared separately.
    return modal && modal != modalAtStart && widget && (widget == modal || modal->isAncestorOf(widget));
}

bool LongTaskGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!running() || mayReach(watched, event))
        return false;
    if (isEscapePress(event))
        cancel();
    // A close is refused, not only left unsaid.
    event->ignore();
    return true;
}
