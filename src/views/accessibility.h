#pragma once

class QsciScintilla;

// Keeps an editor accessible (a screen reader reads its text, caret and
// selection, and is told of every change) at a cost that does not grow with
// its text. In 8-bit text a character is a byte, so offsets are positions.
//
// QScintilla's own support tells of each change and caret move with a
// character offset that it counts from the start of the text, whether or
// not anyone listens: two counts of the whole text at every keystroke. The
// editor therefore asks Scintilla only for the notifications that come
// before a change, and changes are told from those. QScintilla's
// textChanged() and linesChanged() signals, which come from the others,
// are never emitted.
void makeAccessible(QsciScintilla *editor);
