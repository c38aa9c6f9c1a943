// SPDX-License-Identifier: GPL-3.0-or-later
#include "caretplace.h"

#include "editoraccess.h"
#include "editorsearch.h"
#include "escapeunits.h"

#include <Qsci/qsciscintilla.h>

namespace {

long rowStart(const QsciScintilla *editor, long row)
{
    return editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(row - 1));
}

} // namespace

// Counts the caret's places in the row, the one after its last character included: "abc" has 4, an
// empty row 1. The line's end characters are left out.
long columnsOf(const QsciScintilla *editor, long row)
{
    const long start = rowStart(editor, row);
    const long end = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(row - 1));
    if (encodingOf(editor).hasByteCharacters())
        return end - start + 1;
    const long characters = editor->SendScintilla(Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), end);
    return characters + 1;
}

void placeCaretAt(QsciScintilla *editor, long row, long column, bool records)
{
    const long start = rowStart(editor, row);
    long position = start + column - 1;
    // In UTF-8 a character may take several bytes, so the column is stepped off in characters:
    // after "é", column 2 is two bytes past the start.
    if (!encodingOf(editor).hasByteCharacters())
        position = editor->SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), column - 1);
    // With `records`, a place within an escape moves back to the escape's first byte.
    if (const std::optional<TextEscape> escape = records ? escapeHolding(editor, position) : std::nullopt)
        position = long(escape->start);
    editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
}
