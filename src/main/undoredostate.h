// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class TfrmViewForm;

// Keeps Undo and Redo on only while the active view window has something to
// undo or redo, and both off while no view window is active.
class UndoRedoState : public QObject
{
    Q_OBJECT

public:
    UndoRedoState(QAction *undo, QAction *redo, QObject *parent);

    // Follows the given view window, or none.
    void showView(TfrmViewForm *view);
    void refresh();

private:
    QAction *undo;
    QAction *redo;
    QPointer<TfrmViewForm> view;
    QMetaObject::Connection following;
};
