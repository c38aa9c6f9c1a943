#pragma once

class QsciScintilla;

// Whether a document whose longest line has the given length needs the
// layout for enormous lines, which keeps styles in the document.
bool needsLongLineLayout(long long longestLine);

// Sets the editor up for a document whose longest line has that length.
void useLayoutFor(QsciScintilla *editor, long long longestLine);
