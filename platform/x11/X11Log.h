#pragma once

#include <QLoggingCategory>

// What the X11 backend could not do: no X connection, a screen it cannot read, hints refused.
// Off unless QT_LOGGING_RULES switches it on ("vesperlock.x11=true").
Q_DECLARE_LOGGING_CATEGORY(lcX11)
