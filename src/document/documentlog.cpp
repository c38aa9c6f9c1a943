// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentlog.h"

// Warnings and worse pass by default; qCInfo notes need switching on.
Q_LOGGING_CATEGORY(documentLog, "bioedit.document", QtWarningMsg)
