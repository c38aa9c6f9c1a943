// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestatus.h"

#include <QCoreApplication>

class QWidget;

// What other programs did to a window's file since the window last read or
// wrote it, each change told once: nothing watches the file, the window
// looks at it when asked.
class OutsideChange
{
    Q_DECLARE_TR_FUNCTIONS(OutsideChange)

public:
    // Whether the file at path is another version than the one the window
    // knows, and no question was asked about this one yet; from then on it
    // counts as asked about. A file that is gone is not, but is removed()
    // until it is there again.
    bool isNew(const QString &path, const FileStamp &known);
    bool removed() const { return gone; }
    // The window has read or written the file.
    void forget();

    // Tells whether the user wants the new version in place of the text,
    // which has changes not yet saved, or has none.
    static bool askToReload(QWidget *parent, const QString &path, bool unsaved);

private:
    FileStamp asked;
    bool gone = false;
};
