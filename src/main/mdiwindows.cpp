// SPDX-License-Identifier: GPL-3.0-or-later
#include "mdiwindows.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace {

// Computes positions in the coordinates of the area's viewport and moves the view windows there.
// New and cascaded windows share one rule that places a window relative to the one before it, so
// the order of the list decides the result. Tiling first lines up the icons and then divides the
// height left above them. Minimized windows are skipped by everything but the icon arrangement.
bool isMinimized(const QMdiSubWindow *window)
{
    return window->isMinimized();
}

// The window system cascades its windows by the height of a title bar.
int cascadeStep(QMdiSubWindow *window)
{
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, window);
}

// Where a window goes in the cascade: two thirds of the client area, one step
// below and right of the window before it, or in the top left corner when
// there it would not fit.
QRect cascadedAfter(const QMdiArea *area, QMdiSubWindow *window, const QMdiSubWindow *before)
{
    const QRect client = area->viewport()->rect();
    // A client area of 900 by 600 gives 600 by 400. With a step of 30 the seventh window starts at
    // 180 and ends at 580; the eighth would end at 610, so it starts again in the corner.
    QRect placed(QPoint(0, 0), (client.size() * 2 / 3).expandedTo(window->minimumSizeHint()));
    if (before) {
        const int step = cascadeStep(window);
        placed.moveTopLeft(before->pos() + QPoint(step, step));
    }
    if (!client.contains(placed))
        placed.moveTopLeft(QPoint(0, 0));
    return placed;
}

} // namespace

void placeNewWindow(QMdiArea *area, QMdiSubWindow *window)
{
    // The default order is that of creation, so the last one left is the newest other window.
    QList<QMdiSubWindow *> others = area->subWindowList();
    others.removeIf([window](QMdiSubWindow *other) { return other == window || isMinimized(other); });
    window->setGeometry(cascadedAfter(area, window, others.isEmpty() ? nullptr : others.constLast()));
}

void cascadeWindows(QMdiArea *area)
{
    // Stacking order runs from the bottom up; raising each window in turn therefore leaves the
    // front one on top.
    QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::StackingOrder);
    windows.removeIf(isMinimized);
    const QMdiSubWindow *before = nullptr;
    for (QMdiSubWindow *window : std::as_const(windows)) {
        window->showNormal();
        window->setGeometry(cascadedAfter(area, window, before));
        window->raise();
        before = window;
    }
}

int arrangeIcons(QMdiArea *area)
{
    const QSize client = area->viewport()->size();
    int rowBottom = client.height();
    int rowHeight = 0;
    int left = 0;
    for (QMdiSubWindow *icon : area->subWindowList()) {
        if (!isMinimized(icon))
            continue;
        // An icon wider than the area still gets a row of its own: without the test of left, an
        // empty row would be begun for it. With a width of 400 and icons of 160 by 30, the third
        // would reach 480 and so starts the row above.
        if (left > 0 && left + icon->width() > client.width()) {
            rowBottom -= rowHeight;
            rowHeight = 0;
            left = 0;
        }
        icon->move(left, rowBottom - icon->height());
        left += icon->width();
        rowHeight = std::max(rowHeight, icon->height());
    }
    // Without icons this is the full height of the client area.
    return rowBottom - rowHeight;
}

void tileHorizontally(QMdiArea *area)
{
    const int iconsTop = arrangeIcons(area);
    QList<QMdiSubWindow *> windows = area->subWindowList();
    windows.removeIf(isMinimized);
    // Also keeps the division below from dividing by zero.
    if (windows.isEmpty())
        return;
    const int width = area->viewport()->width();
    const int height = iconsTop / int(windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        windows[i]->showNormal();
        windows[i]->setGeometry(0, i * height, width, height);
    }
}
