// SPDX-License-Identifier: GPL-3.0-or-later
#include "memokeys.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>

// The window's commands own these keys: the editor must not take them from
// the menu's shortcuts, nor type Tab. Its own undo keys (Alt+Backspace too)
// would undo past the steps that only undo() takes back. Its other keys for
// the clipboard are the editor's own below, which go through the same
// guards as the menu's commands, and so are its zoom keys.
//
// The rest are keys that no plain edit control has and that change the
// text or the clipboard at a touch, which a user would not know they had
// pressed: cutting, copying, deleting, duplicating and swapping lines,
// changing the selection's case, and overtyping.
void unbindKeys(QsciScintilla *editor)
{
    const QKeyCombination keys[] = {
        Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_V,
        QKeyCombination(Qt::Key_Tab), Qt::SHIFT | Qt::Key_Tab,
        Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace,
        Qt::CTRL | Qt::Key_F, QKeyCombination(Qt::Key_F3), Qt::SHIFT | Qt::Key_F3, Qt::CTRL | Qt::Key_H,
        Qt::CTRL | Qt::Key_G,
        Qt::SHIFT | Qt::Key_Delete, Qt::CTRL | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Insert,
        Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Minus,
        Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::SHIFT | Qt::Key_L, Qt::CTRL | Qt::SHIFT | Qt::Key_T, Qt::CTRL | Qt::Key_T,
        Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::SHIFT | Qt::Key_U,
        Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace, Qt::CTRL | Qt::SHIFT | Qt::Key_Delete, QKeyCombination(Qt::Key_Insert),
    };
    for (QsciCommand *command : editor->standardCommands()->commands()) {
        for (QKeyCombination combination : keys) {
            const int key = combination.toCombined();
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

// Zooming in takes Ctrl with the key that has + on it on any layout, the
// keypad's too; Ctrl+0 shows the window's font at its own size.
bool zoomByKey(QsciScintilla *editor, const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::ControlModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        editor->zoomIn();
        return true;
    case Qt::Key_Minus:
        editor->zoomOut();
        return true;
    case Qt::Key_0:
        editor->zoomTo(0);
        return true;
    default:
        return false;
    }
}

// The clipboard keys of the window system's edit control, beside the menu's.
bool clipboardByKey(QsciScintilla *editor, const QKeyEvent *event)
{
    const QKeyCombination key(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    if (key == (Qt::SHIFT | Qt::Key_Delete))
        editor->cut();
    else if (key == (Qt::CTRL | Qt::Key_Insert))
        editor->copy();
    else if (key == (Qt::SHIFT | Qt::Key_Insert))
        editor->paste();
    else
        return false;
    return true;
}

// An Alt key that reaches the editor is one that no menu or command took: it
// types nothing, as in the window system's edit control. Ctrl+Alt is AltGr
// on some keyboards and types what it stands for.
bool isUntakenAltKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool typesCharacter = !event->text().isEmpty() && event->text().front().isPrint();
    return typesCharacter && (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
}

// A key that types text into the document, with no command's modifier.
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && QChar::isPrint(text.toUcs4().constFirst()) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
