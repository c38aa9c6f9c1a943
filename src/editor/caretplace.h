// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rows and columns of the editor's text as the status bar counts them: a
// row is a record or a line, from 1; a column is a character of the row as
// shown, from 1, and the place after the row's last character is its last
// column.

class QsciScintilla;

// How many columns the row has.
long columnsOf(const QsciScintilla *editor, long row);

// Puts the caret at that column of that row, both of which are there, and
// scrolls it into view. In a record file a column inside an escape is the
// escape's start: an escape is one unit.
void placeCaretAt(QsciScintilla *editor, long row, long column, bool records);
