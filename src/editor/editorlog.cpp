#include "editorlog.h"

Q_LOGGING_CATEGORY(editorLog, "bioedit.editor", QtWarningMsg)
