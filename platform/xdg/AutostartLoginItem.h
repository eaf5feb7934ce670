#pragma once

#include "platform/LoginItem.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesperlock::platform::xdg {

// Starting at login as the user's freedesktop autostart entry,
// <configHome>/autostart/vesperlock.desktop: enabled while the file exists and is not hidden.
class AutostartLoginItem : public LoginItem {
public:
    // configHome: the user's configuration folder (see configHome below); executable: the absolute
    // path of the program the session starts at login.
    AutostartLoginItem(std::filesystem::path configHome, std::filesystem::path executable);

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; none when neither is
    // usable. Relative values are ignored, as the base directory rules require.
    static std::optional<std::filesystem::path>
    configHome(const std::function<std::optional<std::string>(std::string_view)>& environment);

    // The Exec value that starts exactly `executable`, quoted and escaped for a desktop entry.
    static std::string execValue(const std::filesystem::path& executable);

    const std::filesystem::path& entryPath() const { return entry_; }

    bool isEnabled() const override;
    std::optional<Error> setEnabled(bool enabled) override;

private:
    std::optional<Error> writeEntry();
    std::optional<Error> removeEntry();

    std::filesystem::path entry_;
    std::filesystem::path executable_;
};

} // namespace vesperlock::platform::xdg
