#include "app/DisplayPath.h"

#include "app/ProcessSetup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace vesperlock {

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The desktop names a wlroots compositor's session carries (XDG_CURRENT_DESKTOP is a
// colon-separated list; XDG_SESSION_DESKTOP names the session file).
bool namesWlroots(std::string_view names) {
    static constexpr std::array<std::string_view, 7> wlroots = {
        "sway", "wlroots", "hyprland", "river", "wayfire", "labwc", "dwl"};
    while (!names.empty()) {
        const auto colon = names.find(':');
        const std::string name = lowered(names.substr(0, colon));
        if (std::find(wlroots.begin(), wlroots.end(), name) != wlroots.end()) {
            return true;
        }
        names = colon == std::string_view::npos ? std::string_view() : names.substr(colon + 1);
    }
    return false;
}

} // namespace

std::optional<std::string> DisplayPath::platformFor(const Environment& environment) {
    auto set = [&](std::string_view name) {
        const auto value = environment(name);
        return value.has_value() && !value->empty();
    };
    if (set("QT_QPA_PLATFORM")) {
        return std::nullopt;
    }
    if (!set("WAYLAND_DISPLAY") && environment("XDG_SESSION_TYPE") != "wayland") {
        return std::nullopt;
    }
    // sway exports SWAYSOCK to everything it starts, and its session file names no desktop.
    const bool wlroots = set("SWAYSOCK") ||
                         namesWlroots(environment("XDG_CURRENT_DESKTOP").value_or("")) ||
                         namesWlroots(environment("XDG_SESSION_DESKTOP").value_or(""));
    // Without XWayland (no DISPLAY) the native path is the only one; where Qt's Wayland plugin
    // is missing, XWayland is still better than no overlay.
    if (wlroots || !set("DISPLAY")) {
        return "wayland;xcb";
    }
    return "xcb";
}

void DisplayPath::apply() {
    const auto platform = platformFor(&ProcessSetup::environment);
    if (platform) {
        ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    }
}

} // namespace vesperlock
