// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The document behind an editor: how it holds its text, making, adopting
// and emptying it, and what it tells of changes.

#include "editoraccess.h"
#include "textcodec.h"

#include <Qsci/qsciscintilla.h>

// Sets how the editor's document holds its text: its bytes' encoding, and
// the line break that Enter inserts and that pasted
// text's line breaks are made.
void setTextKind(QsciScintilla *editor, const TextKind &kind);

// Replaces the editor's document with a fresh, empty one that has room for
// the given number of bytes; false, and the document kept, when there is no
// memory for it. Without
// `styled` it keeps no styles: with no lexer all text has the default style,
// and the style bytes would double the memory a file takes.
bool replaceDocument(QsciScintilla *editor, qint64 bytes, bool styled) noexcept;

// Gives the editor the document that `source` holds in place of its own,
// which goes with its undo history once nothing else holds it.
void adoptDocument(QsciScintilla *editor, QsciScintilla *source) noexcept;

// Leaves the editor empty and unmodified, with no undo history, and gives
// back the memory of its text where a fresh document can be had.
void emptyEditor(QsciScintilla *editor) noexcept;

// The notifications the editor sends of changes (see MemoEditor). Scintilla sends
// every notification whose flags share a bit with the mask, and a finished
// change's flags tell how it was made (SC_PERFORMED_USER): the mask names
// these two and nothing else.
constexpr long memoChangeNotifications = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

// While it lives, the editor tells of no change at all: a text that is put
// in piece by piece is shown only once it is whole.
class ChangeNotificationsOff
{
public:
    explicit ChangeNotificationsOff(QsciScintilla *editor);
    ~ChangeNotificationsOff();
    ChangeNotificationsOff(const ChangeNotificationsOff &) = delete;
    ChangeNotificationsOff &operator=(const ChangeNotificationsOff &) = delete;

private:
    QsciScintilla *editor;
};

// Leaves the editor's text as it is, but unsaved: modified, and no state that
// undoing or redoing reaches counts as saved.
void markTextUnsaved(QsciScintilla *editor);
