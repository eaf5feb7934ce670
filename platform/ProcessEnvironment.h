#pragma once

#include "platform/Interface.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesperlock::platform {

// The process's arguments, environment and the user's standard folders.
class ProcessEnvironment : public Interface {
public:
    // Every argument, unaltered, the program path first.
    virtual std::vector<std::string> arguments() const = 0;
    // The value of an environment variable; present (possibly empty) exactly when it is set.
    virtual std::optional<std::string> variable(std::string_view name) const = 0;
    // The user's application configuration folders, preferred first; they need not exist yet.
    // ($XDG_CONFIG_HOME or ~/.config on Linux, ~/Library/Application Support on macOS.)
    virtual std::vector<std::filesystem::path> applicationConfigDirectories() const = 0;
};

} // namespace vesperlock::platform
