// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelog.h"

// Sets the threshold at warnings, so qCInfo output is off by default.
Q_LOGGING_CATEGORY(fileLog, "bioedit.file", QtWarningMsg)
