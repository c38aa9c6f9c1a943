// SPDX-License-Identifier: GPL-3.0-or-later
#include "escapeunits.h"

#include "editoraccess.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Makes an escape in the editor's text act as one unit for single caret steps, deletions and
// double-clicks. An event filter on the editor and its viewport sorts out the few events that
// matter, and each handler looks up the escape at a document position by reading only a short
// stretch of one line. When an escape is found, the handler moves, deletes or selects through
// Scintilla messages and the event stops there. Otherwise the event goes on to the editor
// unchanged.
long send(const QsciScintillaBase *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

long endOf(const TextEscape &escape)
{
    return long(escape.start + escape.length);
}

} // namespace

std::optional<TextEscape> escapeHolding(const QsciScintillaBase *editor, long position)
{
    // Callers pass caret - 1, which is -1 at the start of the text, and a double-click away from
    // any character also gives -1.
    if (position < 0)
        return std::nullopt;
    const long line = send(editor, Sci::SCI_LINEFROMPOSITION, position);
    // The stretch reaches just far enough to hold any escape covering the position, cut to its
    // line: were longestEscape 5, position 100 would read 96 up to, not including, 105.
    const long start = std::max(position - long(longestEscape) + 1, send(editor, Sci::SCI_POSITIONFROMLINE, line));
    const long end = std::min(position + long(longestEscape), send(editor, Sci::SCI_GETLINEENDPOSITION, line));
    if (position >= end)
        return std::nullopt;
    // The search counts from the start of the stretch, so the start it finds is shifted back to a
    // document position.
    std::optional<TextEscape> escape = escapeHolding(textRange(editor, start, end), position - start);
    if (escape)
        escape->start += start;
    return escape;
}

std::optional<TextEscape> escapeAtCaret(const QsciScintillaBase *editor, long caret)
{
    if (std::optional<TextEscape> on = escapeHolding(editor, caret))
        return on;
    return escapeHolding(editor, caret - 1);
}

EscapeUnits::EscapeUnits(QsciScintilla *editor) : QObject(editor), editor(editor)
{
    editor->installEventFilter(this);
    // Mouse events arrive at the viewport, key events at the editor itself.
    editor->viewport()->installEventFilter(this);
}

void EscapeUnits::setActive(bool activate)
{
    active = activate;
}

// Only the event's type is looked at first: the viewport still has events
// while the editor is taken down.
bool EscapeUnits::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyPress = event->type() == QEvent::KeyPress && watched == editor;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick && watched != editor;
    if (!(keyPress || doubleClick) || !active || editor->isReadOnly())
        return false;
    if (keyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrows on the keypad carry this modifier and would otherwise count as modified keys.
        return keyPressed(key->key(), key->modifiers() & ~Qt::KeypadModifier);
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
           doubleClicked(mouse->position().toPoint());
}

// Tells whether the key was taken: keys away from escapes do what they
// always do.
bool EscapeUnits::keyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    const bool extending = modifiers == Qt::ShiftModifier;
    if ((modifiers != Qt::NoModifier && !extending) || send(editor, Sci::SCI_GETSELECTIONS) != 1)
        return false;
    const long caret = send(editor, Sci::SCI_GETCURRENTPOS);
    // With a selection, plain keys act on the selection.
    if (!extending && !send(editor, Sci::SCI_GETSELECTIONEMPTY))
        return false;
    std::optional<TextEscape> escape;
    switch (key) {
    case Qt::Key_Left:
        // For "<233>" at 10, Left from carets 11 to 15 goes to 10, and Right from 10 to 14 goes to
        // 15.
        if ((escape = escapeHolding(editor, caret - 1)))
            moveCaret(long(escape->start), extending);
        break;
    case Qt::Key_Right:
        if ((escape = escapeHolding(editor, caret)))
            moveCaret(endOf(*escape), extending);
        break;
    case Qt::Key_Backspace:
        // With Shift no escape is looked up, so the editor handles the key itself.
        if (!extending && (escape = escapeHolding(editor, caret - 1)))
            remove(*escape);
        break;
    case Qt::Key_Delete:
        if (!extending && (escape = escapeHolding(editor, caret)))
            remove(*escape);
        break;
    default:
        break;
    }
    return escape.has_value();
}

bool EscapeUnits::doubleClicked(const QPoint &point)
{
    const long position = send(editor, Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, point.x(), point.y());
    const std::optional<TextEscape> escape = escapeHolding(editor, position);
    if (escape)
        send(editor, Sci::SCI_SETSEL, static_cast<unsigned long>(escape->start), endOf(*escape));
    return escape.has_value();
}

void EscapeUnits::moveCaret(long position, bool extending)
{
    // Moving only the current position leaves the anchor, so the selection grows or shrinks.
    if (extending)
        send(editor, Sci::SCI_SETCURRENTPOS, static_cast<unsigned long>(position));
    else
        send(editor, Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    send(editor, Sci::SCI_SCROLLCARET);
    // Up and Down then start from the new column.
    send(editor, Sci::SCI_CHOOSECARETX);
}

void EscapeUnits::remove(const TextEscape &escape)
{
    send(editor, Sci::SCI_DELETERANGE, static_cast<unsigned long>(escape.start), long(escape.length));
}
