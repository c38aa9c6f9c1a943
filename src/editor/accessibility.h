// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QsciScintilla;

// Keeps an editor accessible (a screen reader reads its text, caret and
// selection, and is told of every change) at a cost that does not grow with
// its text. Offsets count UTF-16 code units: in 8-bit text they are the
// editor's positions, in UTF-8 they are counted along the line they are on.
//
// QScintilla's own support tells of each change and caret move with a
// character offset that it counts from the start of the text, whether or
// not anyone listens. Changes are told here from the notifications that the
// editor sends before them, the only ones it sends (see MemoEditor).
void makeAccessible(QsciScintilla *editor);
