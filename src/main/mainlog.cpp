#include "mainlog.h"

Q_LOGGING_CATEGORY(mainLog, "bioedit.main", QtWarningMsg)
