// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the document layer deliberately let fail, where nothing the user
// relies on changes. Silent unless switched on, as in
// QT_LOGGING_RULES="bioedit.document=true".
Q_DECLARE_LOGGING_CATEGORY(documentLog)
