#pragma once

// Find and replace in a view window's editor: the search engine on the
// editor's bytes where they lie, the match selected and shown.

#include "editorcharacters.h"
#include "textsearch.h"

class MemoEditor;
class QsciScintilla;

enum class FindDirection { Forward, Backward };
enum class FindOutcome { Found, FoundAfterWrapping, NotFound };

// Finds the next match after the selection, or the one before it, going
// round the end of the text if need be; selects it and scrolls it into view.
FindOutcome FindInEditor(QsciScintilla *editor, const TextSearch &search, FindDirection direction);

// Whether the selection is exactly a match.
bool IsSelectionAMatch(QsciScintilla *editor, const TextSearch &search);

// Replaces the selection if it is a match, as one undo step, leaving the
// caret after the replacement.
bool ReplaceSelectedMatch(QsciScintilla *editor, const TextSearch &search, const Replacement &replacement);

// Replaces every match in the selection, or in the whole text when nothing
// is selected but a match, as one undo step; tells how many.
qsizetype ReplaceAllInEditor(MemoEditor *editor, const TextSearch &search, const Replacement &replacement);
