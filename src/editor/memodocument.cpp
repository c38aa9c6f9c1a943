// SPDX-License-Identifier: GPL-3.0-or-later
#include "memodocument.h"

#include "bulkedit.h"
#include "editoraccess.h"
#include "memo.h"
#include "textlayout.h"

#include <new>

namespace {

long eolModeOf(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return Sci::SC_EOL_CRLF;
    case LineBreak::Cr:
        return Sci::SC_EOL_CR;
    case LineBreak::Lf:
        break;
    }
    return Sci::SC_EOL_LF;
}

// Scintilla takes every byte above 127 of a text a byte to a character for
// part of a word, quotes and dashes too; a double-click and the word keys
// then go by the same words as a whole-word search. In UTF-8 it knows the
// characters' classes itself.
void setWordBytes(QsciScintilla *editor, const TextEncoding &encoding)
{
    if (!encoding.hasByteCharacters()) {
        editor->SendScintilla(Sci::SCI_SETCHARSDEFAULT);
        return;
    }
    QByteArray wordBytes;
    for (int byte = 1; byte < 256; ++byte) {
        if (encoding.isWordByte(static_cast<unsigned char>(byte)))
            wordBytes.append(char(byte));
    }
    editor->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, wordBytes.constData());
}

} // namespace

void setTextKind(QsciScintilla *editor, const TextKind &kind)
{
    // Scintilla holds Windows-1252 a byte to a character.
    editor->SendScintilla(Sci::SCI_SETCODEPAGE, kind.encoding.hasByteCharacters() ? 0L : long(Sci::SC_CP_UTF8));
    setWordBytes(editor, kind.encoding);
    editor->SendScintilla(Sci::SCI_SETEOLMODE, eolModeOf(kind.lineBreak));
    editor->SendScintilla(Sci::SCI_SETPASTECONVERTENDINGS, 1);
}

// Scintilla makes a document's buffers when it is made, and throws when
// there is no memory for them.
bool replaceDocument(QsciScintilla *editor, qint64 bytes, bool styled) noexcept
{
    const long options = styled ? Sci::SC_DOCUMENTOPTION_DEFAULT : Sci::SC_DOCUMENTOPTION_STYLES_NONE;
    void *document = nullptr;
    try {
        document = reinterpret_cast<void *>(
            editor->SendScintilla(Sci::SCI_CREATEDOCUMENT, static_cast<unsigned long>(bytes), options));
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!document)
        return false;
    // Setting the document takes a reference of its own and resets the
    // document's settings.
    editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0, document);
    editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0, document);
    auto *memo = qobject_cast<MemoEditor *>(editor);
    if (memo)
        memo->bulkEdits()->forget();
    setTextKind(editor, newTextKind(TextFormat::PlainText));
    followDocument(editor);
    if (memo)
        memo->documentMade(bytes);
    return true;
}

void adoptDocument(QsciScintilla *editor, QsciScintilla *source) noexcept
{
    void *document = reinterpret_cast<void *>(source->SendScintilla(Sci::SCI_GETDOCPOINTER));
    editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0, document);
    // QScintilla learns of the modified state from the save point's
    // notifications, which the new document sent to its former editor.
    editor->setModified(editor->SendScintilla(Sci::SCI_GETMODIFY) != 0);
    followDocument(editor);
    if (auto *memo = qobject_cast<MemoEditor *>(editor)) {
        memo->bulkEdits()->forget();
        memo->documentMade(editor->SendScintilla(Sci::SCI_GETLENGTH));
    }
}

// Clearing the text keeps none of it for undoing, which would take as much
// memory as the text.
void emptyEditor(QsciScintilla *editor) noexcept
{
    if (replaceDocument(editor, 0, false))
        return;
    try {
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
        editor->SendScintilla(Sci::SCI_CLEARALL);
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L);
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        if (auto *memo = qobject_cast<MemoEditor *>(editor))
            memo->bulkEdits()->forget();
        editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    } catch (const std::bad_alloc &) {
    }
}

ChangeNotificationsOff::ChangeNotificationsOff(QsciScintilla *editor) : editor(editor)
{
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0L);
}

ChangeNotificationsOff::~ChangeNotificationsOff()
{
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, memoChangeNotifications);
}

// Undoing past the point marked as saved and then making a change leaves no
// state that counts as saved; the change is made and taken back in one step.
void markTextUnsaved(QsciScintilla *editor)
{
    const ChangeNotificationsOff quiet(editor);
    const char mark[] = "x";
    editor->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, mark);
    editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    editor->SendScintilla(Sci::SCI_UNDO);
    editor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    editor->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, mark);
    editor->SendScintilla(Sci::SCI_DELETERANGE, 0UL, 1L);
    editor->SendScintilla(Sci::SCI_ENDUNDOACTION);
}
