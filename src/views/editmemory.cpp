#include "editmemory.h"

#include "editoraccess.h"
#include "errorbox.h"
#include "loading.h"

#include <Qsci/qsciscintilla.h>

#include <QTimer>

#include <new>

namespace {

// Scintilla grows its text by a sixth at a time.
qint64 withGrowth(qint64 bytes)
{
    return bytes + bytes / 6 + 65536;
}

long selectedBytes(const QsciScintilla *editor)
{
    long selected = 0;
    const long selections = editor->SendScintilla(Sci::SCI_GETSELECTIONS);
    for (long selection = 0; selection < selections; ++selection)
        selected += editor->SendScintilla(Sci::SCI_GETSELECTIONNEND, selection) -
                    editor->SendScintilla(Sci::SCI_GETSELECTIONNSTART, selection);
    return selected;
}

} // namespace

void EditMemory::documentMade(qint64 bytes)
{
    document = editor->SendScintilla(Sci::SCI_GETDOCPOINTER);
    room = bytes;
}

// The text's room is made once, with growth, when an edit needs more than is
// known to be there; what undoing keeps is allocated once to see that it can
// be, and let go.
void EditMemory::reserve(qint64 inserted)
{
    if (editor->SendScintilla(Sci::SCI_GETDOCPOINTER) != document)
        documentMade(editor->SendScintilla(Sci::SCI_GETLENGTH));
    const qint64 selections = editor->SendScintilla(Sci::SCI_GETSELECTIONS);
    const qint64 needed = editor->SendScintilla(Sci::SCI_GETLENGTH) + inserted * selections + 1;
    if (needed > room) {
        const qint64 grown = withGrowth(needed);
        editor->SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(grown));
        room = grown;
    }
    const qint64 undone = selectedBytes(editor) + inserted * selections;
    void *volatile probe = ::operator new(size_t(undone));
    ::operator delete(probe);
}

// The history may hold the record of a change that was not made.
void EditMemory::forgetUndoHistory(bool wasModified, long lengthBefore)
{
    try {
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        if (wasModified || editor->SendScintilla(Sci::SCI_GETLENGTH) != lengthBefore)
            markTextUnsaved(editor);
    } catch (const std::bad_alloc &) {
    }
}

// Told once the edit's event is over, so that no dialog runs inside the
// editor's own handling of it.
void EditMemory::refuse()
{
    QWidget *window = editor->window();
    QTimer::singleShot(0, editor, [window] { ShowErrorBox(window, QStringLiteral("Not enough memory to change the text")); });
}

void EditMemory::run(qint64 inserted, const std::function<void()> &edit)
{
    try {
        reserve(inserted);
    } catch (const std::bad_alloc &) {
        return refuse();
    }
    const bool wasModified = editor->isModified();
    const long lengthBefore = editor->SendScintilla(Sci::SCI_GETLENGTH);
    try {
        edit();
    } catch (const std::bad_alloc &) {
        forgetUndoHistory(wasModified, lengthBefore);
        refuse();
    }
}
