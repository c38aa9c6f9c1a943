// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFontMetrics;
class QMdiSubWindow;

// A path shortened at its start to fit the width, by whole folders while
// that is enough ("…/valdrenn/bio.dat"), so that the file's name stays.
QString elidePathAtStart(const QString &path, const QFontMetrics &metrics, int width);

// Keeps a view window's title showing its file's name, whatever the window's
// size: the title bar would cut a long path at its end. A minimized window
// shows the file's name alone, a maximized one the whole path, which the main
// window's caption takes over.
void showFileInTitle(QMdiSubWindow *window);
