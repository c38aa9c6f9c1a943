// SPDX-License-Identifier: GPL-3.0-or-later
#include "editormessages.h"

#include <QCoreApplication>

namespace EditorMessages {

// Looks each text up when it is called, so that it comes in the language installed at that moment.
QString textExceedsMemoCapacity()
{
    return QCoreApplication::translate("EditorMessages", "Text exceeds memo capacity");
}

QString noByteFor(const QString &what, const QString &character)
{
    // Both arguments go in in one pass, so a "%2" within `what` would not be taken for a place
    // marker.
    return QCoreApplication::translate("EditorMessages", "%1: %2 has no 8-bit byte").arg(what, character);
}

QString notTyped()
{
    return QCoreApplication::translate("EditorMessages", "Not typed");
}

QString notPasted()
{
    return QCoreApplication::translate("EditorMessages", "Not pasted");
}

} // namespace EditorMessages
