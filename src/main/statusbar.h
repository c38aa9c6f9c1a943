// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QStatusBar;
class TfrmViewForm;

// The texts of the main window's status bar for the active view window:
// where its caret stands ("Record 12 of 1,000,000", "Column 5", the byte of
// an escape the caret is on or just after; "After record 12" on the row after
// the last line break, "Empty file"), the kind of file and whether it has
// changes not yet saved. A window whose file was not loaded says why
// ("Not loaded: cancelled"), and one whose file the user may not write says
// "Read-only", and one whose file another program removed or renamed
// "Removed on disk". A window zoomed in or out says how far ("Zoom 125%").
// All empty while no view window is active.
//
// The status bar's passing messages ("Search wrapped", "Replaced 3 matches")
// show in a place of their own, after the caret's, which they never hide.
//
// The parts keep their places as the caret moves: each is as wide as the
// widest text it has shown for the window, and its place and column as wide
// as they can be for the window's number of lines from the start. The kind,
// Modified and Read-only stand at the right end.
class StatusBarTexts : public QObject
{
    Q_OBJECT

public:
    explicit StatusBarTexts(QStatusBar *bar);

    // Follows the given view window, or none.
    void showView(TfrmViewForm *view);

private:
    void refresh();
    void showPlace();
    void clearPlace();

    QLabel *place;
    QLabel *column;
    QLabel *escape;
    QLabel *message;
    QLabel *kind;
    QLabel *modified;
    QLabel *readOnly;
    QLabel *removed;
    QLabel *zoom;
    QPointer<TfrmViewForm> view;
    QMetaObject::Connection following;
};
