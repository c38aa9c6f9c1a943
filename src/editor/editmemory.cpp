// SPDX-License-Identifier: GPL-3.0-or-later
#include "editmemory.h"

#include "editoraccess.h"
#include "errorbox.h"
#include "memodocument.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QTimer>

#include <new>

namespace {

// Scintilla grows its text by a sixth at a time.
qint64 withGrowth(qint64 bytes)
{
    return bytes + bytes / 6 + 65536;
}

// Allocates that much and lets it go again, to see that it can be had.
void probe(qint64 bytes)
{
    if (bytes <= 0)
        return;
    void *volatile probed = ::operator new(size_t(bytes));
    ::operator delete(probed);
}

// Scintilla keeps where each line starts, in a buffer that grows as the text
// does.
constexpr qint64 lineStartBytes = 8;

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

EditMemory::EditMemory(QsciScintilla *editor) : editor(editor) {}

void EditMemory::documentMade(qint64 bytes)
{
    document = editor->SendScintilla(Sci::SCI_GETDOCPOINTER);
    room = bytes;
}

// Not knowing it, the next edit would take the text's new length for more
// than its room, and make room again: for undoing a Replace All that grew a
// large text, a copy of all of it.
void EditMemory::roomMade(qint64 bytes)
{
    if (editor->SendScintilla(Sci::SCI_GETDOCPOINTER) == document)
        room = std::max(room, bytes);
}

// The text's room is made once, with growth, when an edit needs more than is
// known to be there: its new buffers (text and, where kept, styles) are made
// while the old ones are held. What undoing keeps, and room for the lines
// that the edit adds, are allocated once to see that they can be, and let go.
void EditMemory::reserve(Insertion inserted)
{
    if (editor->SendScintilla(Sci::SCI_GETDOCPOINTER) != document)
        documentMade(editor->SendScintilla(Sci::SCI_GETLENGTH));
    const qint64 selections = editor->SendScintilla(Sci::SCI_GETSELECTIONS);
    const qint64 needed = editor->SendScintilla(Sci::SCI_GETLENGTH) + inserted.bytes * selections + 1;
    if (needed > room) {
        const qint64 grown = withGrowth(needed);
        const bool styled = !(editor->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
        probe(styled ? 2 * grown : grown);
        editor->SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(grown));
        room = grown;
    }
    probe(selectedBytes(editor) + inserted.bytes * selections);
    if (inserted.lineBreaks > 0)
        probe(withGrowth(editor->SendScintilla(Sci::SCI_GETLINECOUNT) + inserted.lineBreaks * selections) * lineStartBytes);
}

// The history may hold the record of a change that was not made, and the
// text may be changed in part.
void EditMemory::forgetUndoHistory()
{
    try {
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        markTextUnsaved(editor);
    } catch (const std::bad_alloc &) {
    }
}

// Told once the edit's event is over, so that no dialog runs inside the
// editor's own handling of it. What changes nothing copies the text: to the
// clipboard, or to the X11 selection as it selects.
void EditMemory::refuse(Change change)
{
    QWidget *window = editor->window();
    const QString message = change == Change::Replaces
                                ? QCoreApplication::translate("EditMemory", "Not enough memory to change the text")
                                : QCoreApplication::translate("EditMemory", "Not enough memory to copy the text");
    // Queued, as longtaskguard.h tells; an edit is refused while a task runs.
    QTimer::singleShot(0, editor, [window, message] { showErrorBox(window, message); });
}

void EditMemory::run(Change change, const std::function<Insertion()> &measure, const std::function<void()> &edit)
{
    if (!tryRun(change, measure, edit))
        refuse(change);
}

bool EditMemory::tryRun(Change change, const std::function<Insertion()> &measure, const std::function<void()> &edit)
{
    // A read-only editor changes nothing, and its text may be read where it
    // lies meanwhile (a save): room made for it would move the text.
    try {
        if (change == Change::Replaces && !editor->isReadOnly())
            reserve(measure ? measure() : Insertion());
    } catch (const std::bad_alloc &) {
        return false;
    }
    changesBegun = 0;
    try {
        edit();
        return true;
    } catch (const std::bad_alloc &) {
        if (changesBegun > 0)
            forgetUndoHistory();
        return false;
    }
}
