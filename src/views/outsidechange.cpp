// SPDX-License-Identifier: GPL-3.0-or-later
#include "outsidechange.h"

#include "pathbytes.h"
#include "questionbox.h"
#include "viewlog.h"

bool OutsideChange::isNew(const QString &path, const FileStamp &known)
{
    const FileStamp onDisk = stampOf(path);
    gone = !onDisk.exists();
    if (onDisk == known)
        return false;
    // A file that is gone is told of as removed(), not asked about; a
    // version already asked about is not asked about again.
    if (gone || onDisk == asked) {
        qCInfo(viewLog) << "not asked about" << displayPath(path) << (gone ? "gone from disk" : "asked about before");
        return false;
    }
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
