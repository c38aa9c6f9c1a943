// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QMainWindow;
class QMdiArea;

// The window system's MDI keys in a frame window: Ctrl+F6 and Ctrl+Tab for
// the next view window, Ctrl+Shift+F6 and Ctrl+Shift+Tab for the previous
// one, in the order of the Windows menu (rather than the toolkit's way
// through the windows last used), and Ctrl+F4 to close the active view
// window.
//
// The first four are shortcuts of the frame window. Ctrl+F4 is also the key
// of the frame's Exit, which has it only while no view window is active:
// meanwhile the frame claims the key (a shortcut override) before the
// shortcut map looks for it, and the key press then comes up to the frame
// from whichever of its widgets has the focus, which none of them takes.
class MdiKeys : public QObject
{
public:
    struct Commands
    {
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void()> closeActive;
    };

    MdiKeys(QMainWindow *frame, QMdiArea *area, Commands commands);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isCloseActiveKey(QEvent *event) const;

    QMdiArea *area;
    Commands commands;
};
