#pragma once

#include <string>

namespace vesperlock::platform {

// A failed platform request, with a description a person can read.
struct PlatformError {
    std::string description;
};

} // namespace vesperlock::platform
