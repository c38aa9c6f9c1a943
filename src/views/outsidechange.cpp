// SPDX-License-Identifier: GPL-3.0-or-later
#include "outsidechange.h"

#include "pathbytes.h"
#include "questionbox.h"

bool OutsideChange::isNew(const QString &path, const FileStamp &known)
{
    const FileStamp onDisk = stampOf(path);
    gone = !onDisk.exists();
    if (gone || onDisk == known || onDisk == asked)
        return false;
    asked = onDisk;
    return true;
}

void OutsideChange::forget()
{
    asked = {};
    gone = false;
}

// Losing unsaved changes is what the user must choose, not what Enter does.
bool OutsideChange::askToReload(QWidget *parent, const QString &path, bool unsaved)
{
    if (unsaved)
        return askYesNo(parent,
                        tr("'%1' has been changed by another program.\r\nReload it and lose your changes?")
                            .arg(displayPath(path)),
                        QMessageBox::No);
    return askYesNo(parent,
                    tr("'%1' has been changed by another program.\r\nDo you wish to reload it?").arg(displayPath(path)),
                    QMessageBox::Yes);
}
