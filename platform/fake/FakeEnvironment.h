#pragma once

#include "platform/ProcessEnvironment.h"

#include <map>

namespace vesperlock::platform::fake {

// Arguments, variables and configuration folders as a test sets them. Starts with the arguments
// {"vesperlock"}, no variables and the one folder "/home/user/.config".
class FakeEnvironment final : public ProcessEnvironment {
public:
    std::vector<std::string> arguments() const override { return arguments_; }
    std::optional<std::string> variable(std::string_view name) const override;
    std::vector<std::filesystem::path> applicationConfigDirectories() const override {
        return configDirectories_;
    }

    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    void setVariable(const std::string& name, std::string value) { variables_[name] = value; }
    void unsetVariable(const std::string& name) { variables_.erase(name); }
    void setConfigDirectories(std::vector<std::filesystem::path> directories) {
        configDirectories_ = std::move(directories);
    }

private:
    std::vector<std::string> arguments_{"vesperlock"};
    std::map<std::string, std::string, std::less<>> variables_;
    std::vector<std::filesystem::path> configDirectories_{"/home/user/.config"};
};

} // namespace vesperlock::platform::fake
