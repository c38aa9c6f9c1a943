// SPDX-License-Identifier: GPL-3.0-or-later
#include "reloading.h"

#include "caretplace.h"
#include "editorcharacters.h"
#include "loading.h"
#include "memodocument.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

// Where the caret stands and how the view is scrolled, in rows and columns
// from 0, so that it can be found again in another text.
struct ViewPlace
{
    long row = 0;
    long column = 0;
    long firstVisibleLine = 0;
    long xOffset = 0;
};

ViewPlace placeIn(QsciScintilla *editor)
{
    ViewPlace place;
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    place.row = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    place.column = charactersBetween(editor, editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, place.row), caret);
    place.firstVisibleLine = editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    place.xOffset = editor->SendScintilla(Sci::SCI_GETXOFFSET);
    return place;
}

void goBackTo(QsciScintilla *editor, const ViewPlace &place, TextFormat format)
{
    const long lastRow = editor->SendScintilla(Sci::SCI_GETLINECOUNT) - 1;
    const long row = std::min(place.row, lastRow);
    const long column = std::min(place.column + 1, columnsOf(editor, row + 1));
    placeCaretAt(editor, row + 1, column, format == TextFormat::Records);
    editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, std::min(place.firstVisibleLine, lastRow));
    editor->SendScintilla(Sci::SCI_SETXOFFSET, place.xOffset);
}

} // namespace

FileDocument::ReloadResult reloadIntoEditor(QsciScintilla *editor, FileDocument &document,
                                            const LoadProgress &progress, const LoadOptions &options)
{
    // Never shown: it only holds the new document while it is made.
    QsciScintilla aside;
    EditorSink sink(&aside);
    const FileDocument::ReloadResult result = document.reload(sink, progress, options);
    if (result.outcome != FileDocument::ReloadResult::Outcome::Reloaded)
        return result;
    const ViewPlace place = placeIn(editor);
    adoptDocument(editor, &aside);
    setTextKind(editor, document.kind());
    goBackTo(editor, place, document.format());
    return result;
}
