// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWindow;

// Runs `action` once, as `window` first comes on the screen: called from the
// show event that brings the window up, which comes before the window manager
// maps it and gives it its size, it waits for the window's first exposure.
// Runs it at once when the window is on the screen already.
void onFirstExposure(QWindow *window, std::function<void()> action);
