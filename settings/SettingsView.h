#pragma once

#include "core/SleepConfig.h"
#include "platform/LoginItem.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vesperlock {

// The settings form's state and actions, without widgets: an edited copy of the configuration,
// a new unlock code, the launch-at-login switch and the outcome of the last action in one notice
// line. SettingsWindow shows it and sends it every change the user makes.
class SettingsView {
public:
    // Asks the user for a file to import; none when the choice was cancelled.
    using FileChooser = std::function<std::optional<std::filesystem::path>()>;

    static constexpr std::int64_t graceMinimum = 1;
    static constexpr std::int64_t graceMaximum = 180;

    // Reads the configuration at configLocation() and the login item's status once, now.
    SettingsView(std::function<std::filesystem::path()> configLocation,
                 platform::LoginItem& loginItem, FileChooser chooseFile);

    const SleepConfig& config() const { return config_; }
    const std::string& passcode() const { return passcode_; }
    const std::string& notice() const { return notice_; }
    bool login() const { return login_; }
    bool canSave() const;

    // Edits, as the form's fields write them on every keystroke.
    void setStart(std::string text) { config_.start = std::move(text); }
    void setEnd(std::string text) { config_.end = std::move(text); }
    void setMessage(std::string text) { config_.message = std::move(text); }
    void setPasscode(std::string text) { passcode_ = std::move(text); }
    // A weekday evening's own times; an empty text follows every day's.
    void setDayStart(std::chrono::weekday weekday, std::string text);
    void setDayEnd(std::chrono::weekday weekday, std::string text);
    void setDayOff(std::chrono::weekday weekday, bool off) { config_.day(weekday).off = off; }
    // The grace length the user picked, kept within graceMinimum...graceMaximum. A loaded value
    // above graceMaximum stays until the user changes it.
    void setGrace(std::int64_t minutes);

    // Writes the configuration (with the digest of a typed code) to configLocation() and says
    // in the notice what was saved; does nothing while the configuration is invalid.
    void save();
    // Replaces the configuration with a file the user chooses; writes nothing.
    void importConfig();
    // The launch-at-login switch: registers or unregisters when the value changes, and on a
    // failure shows it and follows the status the platform reports.
    void setLogin(bool on);

private:
    std::function<std::filesystem::path()> configLocation_;
    platform::LoginItem& loginItem_;
    FileChooser chooseFile_;
    SleepConfig config_;
    std::string passcode_;
    std::string notice_;
    bool login_ = false;
};

} // namespace vesperlock
