/*
 * Defines the log category whose info messages stay hidden by default.
 */
#include "filelog.h"

Q_LOGGING_CATEGORY(fileLog, "bioedit.file", QtWarningMsg)
