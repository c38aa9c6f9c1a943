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
// window. Ctrl+F4 is taken before any shortcut of the frame's menu, which
// has it only while no view window is active.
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

    QMainWindow *frame;
    QMdiArea *area;
    Commands commands;
};
