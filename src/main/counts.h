// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// A count as the text it is part of reads it: grouped as the language of the
// program's texts groups digits (English where they are not translated),
// whatever the user's locale.
inline QString shownCount(qint64 number)
{
    //: The locale whose digit grouping the counts in these texts follow.
    return QLocale(QCoreApplication::translate("Counts", "en_US")).toString(number);
}
