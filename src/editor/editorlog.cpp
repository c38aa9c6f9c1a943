// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorlog.h"

// Defines the category; its threshold silences debug and info messages by default.
Q_LOGGING_CATEGORY(editorLog, "bioedit.editor", QtWarningMsg)
