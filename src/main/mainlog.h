#pragma once

#include <QLoggingCategory>

// What the main window took and what it went on without: the catalogues of
// texts it loaded or found missing. Silent unless switched on, as in
// QT_LOGGING_RULES="bioedit.main=true".
Q_DECLARE_LOGGING_CATEGORY(mainLog)
