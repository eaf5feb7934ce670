#include "platform/x11/X11Log.h"

// Critical and above only, unless the user's logging rules say otherwise.
Q_LOGGING_CATEGORY(lcX11, "vesperlock.x11", QtCriticalMsg)
