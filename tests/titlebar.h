#pragma once

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QtTest>

// Clicks a button in a view window's title bar, through the screen's window
// as a mouse would.
inline void clickTitleBarButton(QMdiSubWindow *window, QStyle::SubControl button)
{
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(window);
    titleBar.subControls = QStyle::SC_All;
    titleBar.titleBarFlags = window->windowFlags();
    titleBar.titleBarState = window->windowState();
    titleBar.rect = QRect(0, 0, window->width(), window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, window));
    const QRect box = window->style()->subControlRect(QStyle::CC_TitleBar, &titleBar, button, window);
    QWindow *screenWindow = window->window()->windowHandle();
    const QPoint at = window->mapTo(window->window(), box.center());
    QTest::mouseMove(screenWindow, at);
    QTest::mouseClick(screenWindow, Qt::LeftButton, {}, at);
}
