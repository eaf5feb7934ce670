#include "overlay/OverlayLog.h"

// Critical and above only, unless the user's logging rules say otherwise.
Q_LOGGING_CATEGORY(lcOverlay, "vesperlock.overlay", QtCriticalMsg)
