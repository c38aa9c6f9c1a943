// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Find and replace in a view window's editor: the search engine on the
// editor's bytes where they lie, the match selected and shown.

#include "editorcharacters.h"
#include "textsearch.h"

#include <functional>

class MemoEditor;
class QsciScintilla;

enum class FindDirection { Forward, Backward };
enum class FindOutcome { Found, FoundAfterWrapping, NotFound };

// Told how far a search in the editor has got, in percent. It may throw to
// stop the search, which then leaves the text and its selection as they
// were. Every search here also throws ExpressionTooComplex where the
// expression engine gives up on the text.
using SearchPercent = std::function<void(int percent)>;

// Finds the next match after the selection, or the one before it, going
// round the end of the text if need be; selects it and scrolls it into view.
FindOutcome findInEditor(QsciScintilla *editor, const TextSearch &search, FindDirection direction,
                         const SearchPercent &progress = {});

// Replaces the selection if it is a match, as one undo step, leaving the
// caret after the replacement.
bool replaceSelectedMatch(QsciScintilla *editor, const TextSearch &search, const Replacement &replacement);

struct ReplacedMatches
{
    qsizetype count = 0;
    // Whether the selection was what was searched.
    bool inSelection = false;
};

// Replaces every match in the selection, or in the whole text when nothing
// is selected but a match, as one undo step; tells how many, and where.
// Nothing is replaced until every match has been found.
ReplacedMatches replaceAllInEditor(MemoEditor *editor, const TextSearch &search, const Replacement &replacement,
                                   const SearchPercent &progress = {});
