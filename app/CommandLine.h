#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesperlock {

// What the command line asks for before any display is opened.
class CommandLine {
public:
    // The text "--help" or "--version" prints (the program then ends with status 0); none when
    // the program is to run. The arguments include the program path.
    static std::optional<std::string> information(const std::vector<std::string>& arguments);
};

} // namespace vesperlock
