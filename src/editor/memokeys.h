// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor's keys: which of the control's own it gives up, and those it
// takes itself, as the window system's edit control does.

class QKeyEvent;
class QsciScintilla;

// Takes from the control the keys that the window's commands own and those
// that change the text or the clipboard unseen (memokeys.cpp tells which).
void unbindKeys(QsciScintilla *editor);
// Each tells whether the key was one it took.
bool zoomByKey(QsciScintilla *editor, const QKeyEvent *event);
bool clipboardByKey(QsciScintilla *editor, const QKeyEvent *event);
bool isUntakenAltKey(const QKeyEvent *event);
bool typesText(const QKeyEvent *event);
