#include "app/AppLog.h"

// Critical and above only, unless the user's logging rules say otherwise.
Q_LOGGING_CATEGORY(lcTray, "vesperlock.tray", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcConfig, "vesperlock.config", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcNotices, "vesperlock.notices", QtCriticalMsg)
