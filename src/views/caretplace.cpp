/*
 * Turns a row and column into a place for the caret, and tells how many columns a row has. Rows
 * and columns count from 1, Scintilla's lines from 0. A column is a character in UTF-8 text and a
 * byte otherwise; in records, a place inside an escape moves back to the escape's start.
 */
#include "caretplace.h"

#include "biofile.h"
#include "editoraccess.h"
#include "editorsearch.h"

#include <Qsci/qsciscintilla.h>

namespace {

constexpr long longestEscape = 5;

long rowStart(const QsciScintilla *editor, long row)
{
    return editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(row - 1));
}

// The start of the escape that `position` is inside of, or `position`.
long outOfEscape(const QsciScintilla *editor, long position)
{
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    // An escape around the position starts at most four bytes before it, so for position 20 the
    // bytes from 16 up to 25 are enough, cut at the line's ends.
    const long from = std::max(rowStart(editor, line + 1), position - (longestEscape - 1));
    const long to = std::min(long(editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line))),
                             position + longestEscape);
    const QByteArray text = textRange(editor, from, to);
    for (long start = from; start < position; ++start) {
        // The comparison is strict: with a four-byte escape at 16, position 18 goes back to 16,
        // but 20, just after it, stays.
        const std::optional<TextEscape> escape = EscapeAt(text, start - from);
        if (escape && start + escape->length > position)
            return start;
    }
    return position;
}

} // namespace

long ColumnsOf(const QsciScintilla *editor, long row)
{
    const long start = rowStart(editor, row);
    const long end = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(row - 1));
    if (EncodingOf(editor) != TextEncoding::Utf8)
        return end - start + 1;
    const long characters = editor->SendScintilla(Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), end);
    return characters + 1;
}

void PlaceCaretAt(QsciScintilla *editor, long row, long column, bool records)
{
    const long start = rowStart(editor, row);
    long position = start + column - 1;
    if (EncodingOf(editor) == TextEncoding::Utf8)
        position = editor->SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), column - 1);
    if (records)
        position = outOfEscape(editor, position);
    editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
}
