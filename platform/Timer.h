#pragma once

#include "platform/Interface.h"

namespace vesperlock::platform {

// A repeating timer on the main loop; destroying it stops it for good.
class Timer : public Interface {};

} // namespace vesperlock::platform
