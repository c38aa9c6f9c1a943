// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMdiArea;
class QMenu;

// The open view windows listed at the end of a menu, as the window system's
// MDI window list does: by the view's caption, its path, the active one
// checked; choosing one activates it. Made anew each time the menu opens.
class WindowListMenu : public QObject
{
public:
    WindowListMenu(QMenu *menu, QMdiArea *area);

private:
    void rebuild();

    QMenu *menu;
    QMdiArea *area;
    QList<QAction *> listed;
};
