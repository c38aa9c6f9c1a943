// SPDX-License-Identifier: GPL-3.0-or-later
#include "undoredostate.h"

#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>

// Moves a single placeChanged connection from view to view and sets both actions from the followed
// view's editor.
UndoRedoState::UndoRedoState(QAction *undo, QAction *redo, QObject *parent)
    : QObject(parent), undo(undo), redo(redo)
{
}

void UndoRedoState::showView(TfrmViewForm *shown)
{
    if (shown != view) {
        disconnect(following);
        view = shown;
        if (view)
            following = connect(view, &TfrmViewForm::placeChanged, this, &UndoRedoState::refresh);
    }
    refresh();
}

void UndoRedoState::refresh()
{
    // The QPointer turns null when the view is destroyed, which switches both actions off here.
    undo->setEnabled(view && view->Memo1()->isUndoAvailable());
    redo->setEnabled(view && view->Memo1()->isRedoAvailable());
}
