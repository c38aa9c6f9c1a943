#include "viewlog.h"

Q_LOGGING_CATEGORY(viewLog, "bioedit.views", QtWarningMsg)
