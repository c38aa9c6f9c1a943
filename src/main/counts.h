#pragma once

#include <QLocale>
#include <QString>

// A count as the English text it is part of reads it, whatever the locale.
inline QString EnglishCount(qint64 number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}
