#pragma once

#include "platform/Interface.h"

#include <string_view>

namespace vesperlock::platform {

// The process's standard output and error, for diagnostic lines.
class Console : public Interface {
public:
    // Writes `line` and a newline to standard output as one write, and flushes it at once.
    virtual void writeOutputLine(std::string_view line) = 0;
    // The same on standard error.
    virtual void writeErrorLine(std::string_view line) = 0;
};

} // namespace vesperlock::platform
