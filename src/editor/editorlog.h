// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the editor widget took or went without. Its warnings, on by default,
// say where QScintilla no longer has a detail the editor relies on, which
// then behaves as QScintilla's own. The rest is silent unless switched on, as
// in QT_LOGGING_RULES="bioedit.editor=true".
Q_DECLARE_LOGGING_CATEGORY(editorLog)
