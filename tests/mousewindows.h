// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "steps.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

// The mouse on the parts of view windows and menus, through the screen's
// window, so that the toolkit finds the widget under the pointer as it does
// for a real mouse.

// A view window's title bar as its style lays it out.
inline QStyleOptionTitleBar titleBarOf(const QMdiSubWindow *window)
{
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(window);
    titleBar.subControls = QStyle::SC_All;
    titleBar.titleBarFlags = window->windowFlags();
    titleBar.titleBarState = window->windowState();
    titleBar.text = window->windowTitle();
    titleBar.fontMetrics = QFontMetrics(window->font());
    const int border = window->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &titleBar, window) ? 0 : 4;
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, window);
    titleBar.rect = QRect(border, border, window->width() - 2 * border, height);
    return titleBar;
}

inline QRect titleBarPart(const QMdiSubWindow *window, QStyle::SubControl part)
{
    const QStyleOptionTitleBar titleBar = titleBarOf(window);
    return window->style()->subControlRect(QStyle::CC_TitleBar, &titleBar, part, window);
}

// The pointer comes to a place from beside it, as a hand moves it, so that
// the widget there sees it arrive even when it was there already.
inline void moveTo(QWindow *screenWindow, const QPoint &at)
{
    QTest::mouseMove(screenWindow, at + QPoint(1, 1));
    QTest::mouseMove(screenWindow, at);
}

// A click that comes after the double-click time, so that it never makes a
// double-click with the click before it, whichever widget that went to.
inline void singleClick(QWindow *screenWindow, const QPoint &at)
{
    moveTo(screenWindow, at);
    QTest::mouseClick(screenWindow, Qt::LeftButton, {}, at,
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
}

// Where on its screen window the centre of a part of a widget is.
inline QPoint onScreenWindow(const QWidget *widget, const QRect &part)
{
    return widget->mapTo(widget->window(), part.center());
}

inline void clickAt(QWidget *widget, const QRect &part)
{
    singleClick(widget->window()->windowHandle(), onScreenWindow(widget, part));
}

// A close, minimize, maximize or restore button of a window's title bar.
[[nodiscard]] inline bool clickTitleBarButton(QMdiSubWindow *window, QStyle::SubControl button)
{
    const QRect part = titleBarPart(window, button);
    if (!part.isValid())
        return FAIL_STEP("the title bar has no such button");
    clickAt(window, part);
    return true;
}

inline void doubleClickTitleBar(QMdiSubWindow *window)
{
    QWindow *screenWindow = window->window()->windowHandle();
    const QPoint at = onScreenWindow(window, titleBarPart(window, QStyle::SC_TitleBarLabel));
    moveTo(screenWindow, at);
    QTest::mouseDClick(screenWindow, Qt::LeftButton, {}, at,
                       QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
}

// A maximized window's minimize, restore and close buttons sit at the right
// end of the menu bar.
[[nodiscard]] inline bool clickMaximizedWindowButton(QMainWindow *mainWindow, QStyle::SubControl button)
{
    QWidget *buttons = mainWindow->menuBar()->cornerWidget(Qt::TopRightCorner);
    if (!buttons || !buttons->isVisible())
        return FAIL_STEP("no maximized window's buttons in the menu bar");
    QStyleOptionComplex controls;
    controls.initFrom(buttons);
    controls.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    clickAt(buttons, buttons->style()->subControlRect(QStyle::CC_MdiControls, &controls, button, buttons));
    return true;
}

// Opens a menu of the menu bar and clicks one of its items.
[[nodiscard]] inline bool clickMenuItem(QMainWindow *mainWindow, QMenu *menu, QAction *item)
{
    QMenuBar *bar = mainWindow->menuBar();
    clickAt(bar, bar->actionGeometry(menu->menuAction()));
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, windowStepTimeout))
        return FAIL_STEP(qPrintable(QStringLiteral("the menu %1 did not open").arg(menu->title())));
    singleClick(menu->windowHandle(), menu->actionGeometry(item).center());
    return true;
}
