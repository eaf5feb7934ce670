#pragma once

#include <QLoggingCategory>

// What the overlay decided and why: shown, hidden, rebuilt, a window put back, content shrunk.
// Off unless QT_LOGGING_RULES switches it on ("vesperlock.overlay=true").
Q_DECLARE_LOGGING_CATEGORY(lcOverlay)
