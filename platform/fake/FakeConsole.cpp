/*
 * Keeps each line in its stream's list and also journals it with an "stdout " or "stderr " prefix.
 */
#include "platform/fake/FakeConsole.h"

namespace vesperlock::platform::fake {

void FakeConsole::writeOutputLine(std::string_view line) {
    output_.emplace_back(line);
    journal_.add("stdout " + std::string(line));
}

void FakeConsole::writeErrorLine(std::string_view line) {
    error_.emplace_back(line);
    journal_.add("stderr " + std::string(line));
}

// The journal keeps its entries.
void FakeConsole::clear() {
    output_.clear();
    error_.clear();
}

} // namespace vesperlock::platform::fake
