#pragma once

#include <string>

namespace vesperlock::platform {

// A named symbol image; a binding maps the symbol name to an icon of its own.
struct Image {
    std::string symbolName;
    std::string accessibilityDescription;
};

} // namespace vesperlock::platform
