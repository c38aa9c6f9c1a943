#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QStatusBar;
class TfrmViewForm;

// The texts of the main window's status bar for the active view window:
// where its caret stands ("Record 12 of 1,000,000", "Column 5", the byte of
// an escape the caret is on or just after), the kind of file, whether it
// was modified and whether the user may not write it. All empty while no
// view window is active.
class StatusBarTexts : public QObject
{
    Q_OBJECT

public:
    explicit StatusBarTexts(QStatusBar *bar);

    // Follows the given view window, or none.
    void showView(TfrmViewForm *view);

private:
    void refresh();

    QLabel *place;
    QLabel *column;
    QLabel *escape;
    QLabel *kind;
    QLabel *modified;
    QLabel *readOnly;
    QPointer<TfrmViewForm> view;
    QMetaObject::Connection following;
};
