#pragma once

#include <string_view>

namespace vesperlock {

// One diagnostic line on standard output (or error), newline added, in a single write(2), so a
// reader of a pipe gets it whole and at once. A closed, broken or full output drops the line
// whole instead of waiting.
void writeOutputLine(std::string_view line);
void writeErrorLine(std::string_view line);

} // namespace vesperlock
