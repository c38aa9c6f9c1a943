// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainlog.h"

// Warnings and worse are logged by default; lesser messages need a rule.
Q_LOGGING_CATEGORY(mainLog, "bioedit.main", QtWarningMsg)
