// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewlog.h"

// Debug and info messages stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(viewLog, "bioedit.views", QtWarningMsg)
