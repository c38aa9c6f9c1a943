// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the file layer chose and what it deliberately let fail: which way a
// save went, and each failure that changes nothing the user relies on.
// Silent unless switched on, as in QT_LOGGING_RULES="bioedit.file=true".
Q_DECLARE_LOGGING_CATEGORY(fileLog)
