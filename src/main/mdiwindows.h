// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMdiArea>

class QMdiSubWindow;

// Where the view windows sit in the MDI client area, as the window system
// places and arranges MDI children.

// A new window: two thirds of the client area's width and height as it is
// now, one title bar's height below and right of the window opened before
// it, or in the top left corner when there it would not fit.
void placeNewWindow(QMdiArea *area, QMdiSubWindow *window);

// Places every window that is not minimized as a new one is placed, in the
// order they are stacked, so that the one in front stays in front and shows
// whole; a maximized one comes back to its normal state first.
void cascadeWindows(QMdiArea *area);

// Lines the minimized windows up in rows along the bottom of the client area,
// the first row lowest; tells where the top row begins.
int arrangeIcons(QMdiArea *area);

// Arranges the icons, then gives each other window the full width of the
// client area, one below the other, above the icons.
void tileHorizontally(QMdiArea *area);
