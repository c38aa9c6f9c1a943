// SPDX-License-Identifier: GPL-3.0-or-later
#include "escapemarks.h"

#include "biofile.h"
#include "editoraccess.h"
#include "memo.h"
#include "textlayout.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>

namespace {

constexpr int escapeIndicator = Sci::INDIC_CONTAINER;
constexpr int fillAlpha = 40;
constexpr int outlineAlpha = 110;

// A line longer than this is marked only where it is in view, give or take
// an escape's length.
constexpr long wholeLineLimit = 4096;
constexpr long escapeReach = longestEscape;

long send(QsciScintilla *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

} // namespace

EscapeMarks::EscapeMarks(MemoEditor *editor) : QObject(editor), editor(editor)
{
    send(editor, Sci::SCI_INDICSETSTYLE, escapeIndicator, Sci::INDIC_ROUNDBOX);
    send(editor, Sci::SCI_INDICSETALPHA, escapeIndicator, fillAlpha);
    send(editor, Sci::SCI_INDICSETOUTLINEALPHA, escapeIndicator, outlineAlpha);
    send(editor, Sci::SCI_INDICSETUNDER, escapeIndicator, 1);
    connect(editor, &MemoEditor::textChanging, this, &EscapeMarks::changing);
    connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { follow(); });
    editor->viewport()->installEventFilter(this);
}

// A view that grows, as its window is maximized or tiled, shows lines that
// Scintilla tells nothing of; they are marked once it has taken the new size.
bool EscapeMarks::eventFilter(QObject *watched, QEvent *event)
{
    // Queued, as longtaskguard.h tells: it only marks, inside a task too.
    if (event->type() == QEvent::Resize && watched == editor->viewport())
        QMetaObject::invokeMethod(this, &EscapeMarks::follow, Qt::QueuedConnection);
    return false;
}

void EscapeMarks::setShown(bool show)
{
    shown = show;
    marked = {};
    editedFrom = editedTo = -1;
    follow();
}

void EscapeMarks::setColor(const QColor &textColor)
{
    editor->SendScintilla(Sci::SCI_INDICSETFORE, escapeIndicator, textColor);
}

EscapeMarks::View EscapeMarks::currentView() const
{
    return {send(editor, Sci::SCI_GETFIRSTVISIBLELINE), send(editor, Sci::SCI_LINESONSCREEN) + 1,
            send(editor, Sci::SCI_GETXOFFSET)};
}

// A change that replaces text closes up what it removes, then puts in what
// it inserts.
void EscapeMarks::changing(long position, long removed, long inserted)
{
    if (removed > 0)
        deleting(position, removed);
    if (inserted > 0)
        inserting(position, inserted);
}

// Told before each insertion: what follows its place moves on by its
// length, and the inserted text is edited.
void EscapeMarks::inserting(long position, long length)
{
    if (editedFrom < 0) {
        editedFrom = position;
        editedTo = position + length;
        return;
    }
    const auto moved = [&](long place) { return place < position ? place : place + length; };
    editedFrom = std::min(moved(editedFrom), position);
    editedTo = std::max(editedTo >= position ? editedTo + length : editedTo, position + length);
}

// Told before each deletion: what it takes away closes up to its place,
// where the text on both sides now meets.
void EscapeMarks::deleting(long position, long length)
{
    const auto moved = [&](long place) { return place <= position ? place : std::max(position, place - length); };
    if (editedFrom < 0) {
        editedFrom = editedTo = position;
        return;
    }
    editedFrom = std::min(moved(editedFrom), position);
    editedTo = std::max(moved(editedTo), position);
}

// Marking changes indicators, which Scintilla reports as a change of the
// text's content: only a move of the view or an edit marks again. Marks
// move with the text, so an edit needs only the lines it touched marked.
void EscapeMarks::follow()
{
    if (!shown)
        return;
    const View view = currentView();
    if (view != marked) {
        markView(view);
    } else if (editedFrom >= 0) {
        const long firstEdited = send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(editedFrom));
        const long lastEdited = send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(editedTo));
        markLines(std::max(firstEdited, view.firstLine), std::min(lastEdited, view.firstLine + view.lines - 1));
    }
    editedFrom = editedTo = -1;
}

// Marks out of view are taken away, so that scrolling through a large file
// leaves none behind; there are never more than a view holds.
void EscapeMarks::markView(const View &view)
{
    send(editor, Sci::SCI_SETINDICATORCURRENT, escapeIndicator);
    send(editor, Sci::SCI_INDICATORCLEARRANGE, 0, send(editor, Sci::SCI_GETLENGTH));
    markLines(view.firstLine, view.firstLine + view.lines - 1);
    marked = view;
}

void EscapeMarks::markLines(long first, long last)
{
    send(editor, Sci::SCI_SETINDICATORCURRENT, escapeIndicator);
    last = std::min(last, send(editor, Sci::SCI_GETLINECOUNT) - 1);
    for (long line = first; line <= last; ++line)
        markLine(line);
}

void EscapeMarks::markLine(long line)
{
    long start = send(editor, Sci::SCI_POSITIONFROMLINE, line);
    long end = send(editor, Sci::SCI_GETLINEENDPOSITION, line);
    if (end - start > wholeLineLimit) {
        // Finding what is in view lays the line out; styled first, it is
        // laid out in short pieces, as painting does it.
        styleUpTo(editor, end);
        const long row = line - send(editor, Sci::SCI_GETFIRSTVISIBLELINE);
        const int y = int(row * send(editor, Sci::SCI_TEXTHEIGHT, line));
        const int width = editor->viewport()->width();
        start = std::max(start, send(editor, Sci::SCI_POSITIONFROMPOINT, 0, y) - escapeReach);
        end = std::min(end, send(editor, Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(width), y) +
                                escapeReach);
    }
    if (end <= start)
        return;
    // An edit may have broken an escape whose mark kept its place.
    send(editor, Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), end - start);
    const QByteArray text = textRange(editor, start, end);
    for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
        if (const std::optional<TextEscape> escape = escapeAt(text, at))
            send(editor, Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start + at), escape->length);
    }
}
