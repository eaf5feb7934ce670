#pragma once

#include <string>

namespace vesperlock {

// A failed write or platform operation, described for a person to read.
struct Error {
    std::string description;
};

} // namespace vesperlock
