// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QsciScintilla;

// How the editor lays its text out, kept cheap for large files and for
// enormous lines.
//
// Scintilla lays out again every line it paints once the text's styling
// changes, and with nothing to style it would take every paint for such a
// change. The text is therefore marked styled as far as Scintilla asks,
// which costs nothing in a document that keeps no styles.
//
// An enormous line is laid out in pieces that end where the style changes:
// in a document that holds one, two styles that look the same alternate
// from piece to piece (textpieces.h), so that every piece is short and most
// are seen again. Scintilla lays a line out whole whenever it shows any of
// it, so the whole line is cut into pieces once; after that only text typed
// or pasted is, and the pieces around it keep their styles, so that the
// line is laid out once for each edit rather than twice.
void setUpTextLayout(QsciScintilla *editor);

// Whether a document whose longest line has the given length keeps styles.
bool needsStyledLayout(qint64 longestLine);

// Follows a fresh document of the editor, and a change of its font or colour.
void followDocument(QsciScintilla *editor);

// Styles the text up to `position` if it is not yet: an enormous line is
// to be styled before anything lays it out.
void styleUpTo(QsciScintilla *editor, long position);

// Styles the text that a key typed, as far as the end of the caret's line,
// before the editor paints. Painting would style it, which makes the editor
// check its whole layout of the line against the text once more, a cost of
// its own on an enormous line beside laying the line out again.
void styleTypedText(QsciScintilla *editor);
