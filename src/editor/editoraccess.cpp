// SPDX-License-Identifier: GPL-3.0-or-later
#include "editoraccess.h"

namespace {

// Reads the editor's text through Scintilla messages, either as views into the control's own
// buffer or as a copy. A view holds only until the text changes or its gap moves.
QByteArrayView range(const QsciScintillaBase *editor, long start, long length)
{
    // The pointer comes back as the message's result.
    const auto *text = reinterpret_cast<const char *>(
        editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
    return QByteArrayView(text, length);
}

} // namespace

QByteArray textRange(const QsciScintillaBase *editor, long start, long end)
{
    // One byte more than the text, for the NUL that Scintilla writes after it; chop drops it
    // again.
    QByteArray text(end - start + 1, Qt::Uninitialized);
    editor->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, text.data());
    text.chop(1);
    return text;
}

EditorText editorText(const QsciScintillaBase *editor)
{
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    // Scintilla moves the gap when a requested range straddles it, so the text is split exactly
    // there: with length 10 and gap 4, the parts are 0 to 4 and 4 to 10.
    const long gap = std::min(long(editor->SendScintilla(Sci::SCI_GETGAPPOSITION)), length);
    return {range(editor, 0, gap), range(editor, gap, length - gap)};
}
