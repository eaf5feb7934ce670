#pragma once

#include <QLoggingCategory>

// What the controller decided and why, each area switched on by QT_LOGGING_RULES
// ("vesperlock.*=true" for all): the tray and its menu, the configuration read, the notices.
Q_DECLARE_LOGGING_CATEGORY(lcTray)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcNotices)
