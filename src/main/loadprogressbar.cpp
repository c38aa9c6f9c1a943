/*
 * Shows the progress of a view window's load in a status bar, with a Cancel button, once the load
 * has outlasted a delay. follow() listens to one view's progress signal until the handle it
 * returns is released; each report in between may show the bar, move it and let pending events
 * run. Because those events run in the middle of the load, a filter on the whole application drops
 * user input while the bar is shown, except what cancels the load.
 */
#include "loadprogressbar.h"

#include "viewchld.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace {

// How often a long load lets the program paint and take the Cancel click.
constexpr int eventInterval = 50;

} // namespace

LoadProgressBar::LoadProgressBar(QStatusBar *bar, int delay)
    : QObject(bar), progress(new QProgressBar(bar)), cancel(new QPushButton(QStringLiteral("Cancel"), bar)),
      delay(delay)
{
    progress->setObjectName(QStringLiteral("loadProgress"));
    progress->setRange(0, 100);
    cancel->setObjectName(QStringLiteral("cancelLoad"));
    // The keyboard stays with the window that is loading.
    cancel->setFocusPolicy(Qt::NoFocus);
    bar->addPermanentWidget(progress);
    bar->addPermanentWidget(cancel);
    progress->hide();
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (loading)
            loading->CancelLoad();
    });
}

// The handle points to nothing, but a shared_ptr runs its deleter for a null pointer too. The last
// copy to go thus ends the following, also when an exception unwinds the caller. It must go before
// this object does, which the deleter uses.
std::shared_ptr<void> LoadProgressBar::follow(TfrmViewForm *view)
{
    loading = view;
    shown = false;
    sinceStart.start();
    const QMetaObject::Connection connection =
        connect(view, &TfrmViewForm::loadProgress, this, &LoadProgressBar::progressed);
    return std::shared_ptr<void>(nullptr, [this, connection](void *) {
        disconnect(connection);
        finish();
    });
}

void LoadProgressBar::progressed(int percent)
{
    if (!shown) {
        // Only a report can bring up the bar, as no timer runs: with a delay of 500, reports at
        // 200 and 450 ms change nothing and one at 510 ms shows it.
        if (sinceStart.elapsed() < delay)
            return;
        show();
    }
    progress->setValue(percent);
    if (sincePainted.elapsed() >= eventInterval) {
        QApplication::processEvents();
        // Restarted after the events are handled, so that the time they took does not count
        // towards the next interval.
        sincePainted.start();
    }
}

void LoadProgressBar::show()
{
    // Set before any events run, so that a report arriving during them does not show the bar
    // again.
    shown = true;
    progress->setValue(0);
    progress->show();
    cancel->show();
    // The filter must be in place before processEvents() below, or input already waiting would
    // reach the widgets.
    qApp->installEventFilter(this);
    sincePainted.start();
    QApplication::processEvents();
}

void LoadProgressBar::finish()
{
    // Cleared even if the bar never showed, so that a later click finds no view to cancel.
    loading = nullptr;
    if (!shown)
        return;
    shown = false;
    qApp->removeEventFilter(this);
    progress->hide();
    cancel->hide();
}

bool LoadProgressBar::isUserInput(QEvent *event) const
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
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Input comes to a window first and goes on from there to its widgets,
// where all of it but the Cancel button's is dropped.
bool LoadProgressBar::eventFilter(QObject *watched, QEvent *event)
{
    // isWindowType() is true of a QWindow but not of a top-level widget, so a Close is still
    // stopped at the widget.
    if (!isUserInput(event) || watched->isWindowType())
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancel->click();
        return true;
    }
    if (watched == cancel && event->type() != QEvent::Close)
        return false;
    // A close is refused, not only left unsaid.
    event->ignore();
    return true;
}
