#pragma once

#include <QList>
#include <QMdiArea>

class QMdiSubWindow;

// Where the view windows sit in the MDI client area, as the window system
// places and arranges MDI children.

// A new window: two thirds of the client area's width and height, one step
// below and right of the window opened before it, or in the top left corner
// when there it would not fit.
void PlaceNewWindow(QMdiArea *area, QMdiSubWindow *window);

// Lines the minimized windows up in rows along the bottom of the client area,
// the first row lowest; tells where the top row begins.
int ArrangeIcons(QMdiArea *area);

// Arranges the icons, then gives each other window the full width of the
// client area, one below the other, above the icons.
void TileHorizontally(QMdiArea *area);

// A minimized window's title shows the end of the path, which is all that
// fits; the full path comes back when it is restored.
void NameIconAfterFile(QMdiSubWindow *window);
