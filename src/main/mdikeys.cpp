// SPDX-License-Identifier: GPL-3.0-or-later
#include "mdikeys.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QShortcut>

namespace {

// Routes the MDI keys of a frame window to the three commands given at construction. The four keys
// for next and previous are shortcuts that call their command directly. The closing key instead
// passes through an event filter on the frame, which acts only while the area has an active view
// window and otherwise lets the event go on to the frame.
const QKeyCombination closeActiveKey(Qt::CTRL, Qt::Key_F4);

} // namespace

MdiKeys::MdiKeys(QMainWindow *frame, QMdiArea *area, Commands commands)
    : QObject(frame), area(area), commands(std::move(commands))
{
    for (const QKeyCombination next : {Qt::CTRL | Qt::Key_F6, Qt::CTRL | Qt::Key_Tab})
        connect(new QShortcut(QKeySequence(next), frame), &QShortcut::activated, this, [this] { this->commands.next(); });
    for (const QKeyCombination previous : {Qt::CTRL | Qt::SHIFT | Qt::Key_F6, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab})
        connect(new QShortcut(QKeySequence(previous), frame), &QShortcut::activated, this,
                [this] { this->commands.previous(); });
    frame->installEventFilter(this);
}

bool MdiKeys::isCloseActiveKey(QEvent *event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    // The cast is sound because both types let through above are delivered as QKeyEvent.
    return static_cast<QKeyEvent *>(event)->keyCombination() == closeActiveKey && area->activeSubWindow();
}

bool MdiKeys::eventFilter(QObject *, QEvent *event)
{
    if (!isCloseActiveKey(event))
        return false;
    event->accept();
    // The override only claims the key; closing on it too would run the command twice for one
    // press.
    if (event->type() == QEvent::KeyPress)
        commands.closeActive();
    return true;
}
