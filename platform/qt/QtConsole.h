#pragma once

#include "platform/Console.h"

namespace vesperlock::platform::qt {

// Standard output and error: each line is one write(2), so lines reach a pipe whole and at once.
class QtConsole : public platform::Console {
public:
    void writeOutputLine(std::string_view line) override;
    void writeErrorLine(std::string_view line) override;

private:
    static void writeLine(int fd, std::string_view line);
};

} // namespace vesperlock::platform::qt
