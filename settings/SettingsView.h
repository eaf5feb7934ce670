#pragma once

#include "core/SleepConfig.h"
#include "platform/Form.h"
#include "platform/LoginItemService.h"
#include "platform/WindowSystem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vesperlock {

// The settings form: an edited copy of the configuration, a new unlock code, the launch-at-login
// switch and the outcome of the last action. A form host renders its rows.
class SettingsView : public platform::Form {
public:
    // Row positions, in the order the form shows them.
    enum Row : std::size_t {
        HeadlineRow,
        BedtimeRow,
        WakeTimeRow,
        GraceRow,
        MessageRow,
        PasscodeRow,
        LoginRow,
        ButtonsRow,
        NoticeRow,
        QuitHintRow,
        RowCount
    };
    static constexpr std::int64_t graceMinimum = 1;
    static constexpr std::int64_t graceMaximum = 180;

    // Reads the configuration at configLocation() and the login-item status once, now.
    SettingsView(std::function<std::filesystem::path()> configLocation,
                 platform::LoginItemService& loginItems, platform::WindowSystem& windowSystem);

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
    // One press of the stepper's + (direction > 0) or - (direction < 0) button. A press never
    // leaves 1...180 and never moves the value the other way; a loaded value above 180 stays
    // until the stepper is used, and - then brings it to 180.
    void stepGrace(int direction);

    // Writes the configuration (with the digest of a typed code) to configLocation(); does
    // nothing while the configuration is invalid.
    void save();
    // Replaces the configuration with a file the user chooses; writes nothing.
    void importConfig();
    // The launch-at-login switch: registers or unregisters when the value changes, and on a
    // failure shows it and follows the status the platform reports.
    void setLogin(bool on);

    std::vector<platform::FormRow> rows() const override;
    double inset() const override { return 24; }
    double width() const override { return 440; }
    void setText(std::size_t row, std::string text) override;
    void step(std::size_t row, int direction) override;
    void setOn(std::size_t row, bool on) override;
    void press(std::size_t row, platform::FormButton button) override;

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
