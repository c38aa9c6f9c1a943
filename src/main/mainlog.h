// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the main window took and what it went on without: the catalogues of
// texts it loaded or found missing, the threads kept for painting and the
// window images made again after memory ran short. Silent unless switched
// on, as in
// QT_LOGGING_RULES="bioedit.main=true".
Q_DECLARE_LOGGING_CATEGORY(mainLog)
