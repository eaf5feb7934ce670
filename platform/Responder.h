#pragma once

#include "platform/Interface.h"

namespace vesperlock::platform {

// Something that can receive a window's key events: a view or a field editor. Compared by identity.
class Responder : public Interface {};

} // namespace vesperlock::platform
