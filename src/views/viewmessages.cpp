// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewmessages.h"

#include <QCoreApplication>

namespace ViewMessages {

QString confirm()
{
    return QCoreApplication::translate("ViewMessages", "Confirm");
}

QString yes()
{
    return QCoreApplication::translate("ViewMessages", "&Yes");
}

QString no()
{
    return QCoreApplication::translate("ViewMessages", "&No");
}

QString unknownError()
{
    return QCoreApplication::translate("ViewMessages", "Unknown error");
}

QString textExceedsMemoCapacity()
{
    return QCoreApplication::translate("ViewMessages", "Text exceeds memo capacity");
}

QString noByteFor(const QString &what, const QString &character)
{
    return QCoreApplication::translate("ViewMessages", "%1: %2 has no 8-bit byte").arg(what, character);
}

QString notTyped()
{
    return QCoreApplication::translate("ViewMessages", "Not typed");
}

QString notPasted()
{
    return QCoreApplication::translate("ViewMessages", "Not pasted");
}

} // namespace ViewMessages
