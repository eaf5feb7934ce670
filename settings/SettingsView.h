#pragma once

#include "core/SleepConfig.h"
#include "platform/Form.h"
#include "platform/LoginItemService.h"
#include "platform/WindowSystem.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vesperlock {

// The settings form: an edited copy of the configuration, a new unlock code, the launch-at-login
// switch and the outcome of the last action. A form host renders its rows.
class SettingsView : public platform::Form {
public:
    // Reads the configuration at configLocation() and the login-item status once, now.
    SettingsView(std::function<std::filesystem::path()> configLocation,
                 platform::LoginItemService& loginItems, platform::WindowSystem& windowSystem);

    const SleepConfig& config() const { return config_; }
    const std::string& passcode() const { return passcode_; }
    const std::string& notice() const { return notice_; }
    bool login() const { return login_; }
    bool canSave() const;

    // ... plus the actions (save, importConfig, setLogin) and the platform::Form overrides.

private:
    std::function<std::filesystem::path()> configLocation_;
    platform::LoginItemService& loginItems_;
    platform::WindowSystem& windowSystem_;
    SleepConfig config_;
    std::string passcode_;
    std::string notice_;
    bool login_ = false;
};

} // namespace vesperlock
