// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// What saving the lines of a record file must give: the file itself when it
// ends with its closing 0 byte, otherwise the file with its last record ended
// and the closing 0 added.
inline QByteArray rewrittenRecordFile(const QByteArray &file)
{
    const qsizetype size = file.size();
    if (size == 0)
        return QByteArray(1, '\0');
    if (file.endsWith('\0') && (size == 1 || file[size - 2] == '\0'))
        return file;
    return file + QByteArray(file.endsWith('\0') ? 1 : 2, '\0');
}
