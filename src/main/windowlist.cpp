// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowlist.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

// Rebuilds its part of the menu just before showing, so window changes in between need no
// tracking.
WindowListMenu::WindowListMenu(QMenu *menu, QMdiArea *area) : QObject(menu), menu(menu), area(area)
{
    connect(menu, &QMenu::aboutToShow, this, &WindowListMenu::rebuild);
}

void WindowListMenu::rebuild()
{
    // Deleting an action also removes it from the menu; the menu's other entries stay.
    qDeleteAll(listed);
    listed.clear();
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    if (windows.isEmpty())
        return;
    listed.append(menu->addSeparator());
    // Listed by the view's caption, also while its icon or title shows less.
    for (QMdiSubWindow *window : windows) {
        const QString caption = window->widget()->windowTitle();
        // A single "&" would mark a shortcut key, so "a&b" is passed as "a&&b".
        QAction *action = menu->addAction(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setCheckable(true);
        action->setChecked(window == area->currentSubWindow());
        connect(action, &QAction::triggered, area, [area = area, window = QPointer<QMdiSubWindow>(window)] {
            // Null if the window was destroyed after the list was built.
            if (window)
                area->setActiveSubWindow(window);
        });
        listed.append(action);
    }
}
