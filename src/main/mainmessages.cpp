// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainmessages.h"

#include <QCoreApplication>

namespace MainMessages {

// Looks each text up at every call, so a translator installed later shows from the next call on.
QString ok()
{
    return QCoreApplication::translate("MainMessages", "OK");
}

QString cancel()
{
    return QCoreApplication::translate("MainMessages", "Cancel");
}

} // namespace MainMessages
