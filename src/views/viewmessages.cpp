// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewmessages.h"

#include <QCoreApplication>

namespace ViewMessages {

QString confirm()
{
    // Looked up at each call, so a translator installed later takes effect.
    return QCoreApplication::translate("ViewMessages", "Confirm");
}

QString yes()
{
    // The ampersand marks the shortcut letter, here Y.
    return QCoreApplication::translate("ViewMessages", "&Yes");
}

QString no()
{
    return QCoreApplication::translate("ViewMessages", "&No");
}

} // namespace ViewMessages
