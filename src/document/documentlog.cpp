#include "documentlog.h"

Q_LOGGING_CATEGORY(documentLog, "bioedit.document", QtWarningMsg)
