#pragma once

#include "platform/View.h"

namespace vesperlock::platform {

// A multi-line text view; the field editor of a text field is one.
class TextView : public View {};

} // namespace vesperlock::platform
