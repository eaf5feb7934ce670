#pragma once

#include "platform/ProcessEnvironment.h"

#include <optional>
#include <string>
#include <vector>

namespace vesperlock::platform::qt {

// The arguments as the process received them (before Qt removes its own options) and the live
// environment.
class QtProcessEnvironment : public platform::ProcessEnvironment {
public:
    explicit QtProcessEnvironment(std::vector<std::string> arguments);

    std::vector<std::string> arguments() const override { return arguments_; }
    std::optional<std::string> variable(std::string_view name) const override;
    // $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config.
    std::vector<std::filesystem::path> applicationConfigDirectories() const override;

    // The environment, with HOME taken from the password database when it is unset.
    static std::optional<std::string> lookup(std::string_view name);

private:
    std::vector<std::string> arguments_;
};

} // namespace vesperlock::platform::qt
