#pragma once

#include "platform/Rect.h"

namespace vesperlock::platform {

// One attached display.
struct Screen {
    Rect frame;

    friend bool operator==(const Screen&, const Screen&) = default;
};

} // namespace vesperlock::platform
