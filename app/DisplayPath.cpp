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
        // Qt would end the program for want of a Wayland display.
        if (environment("QT_QPA_PLATFORM") == "wayland" && !set("WAYLAND_DISPLAY")) {
            return "wayland;xcb";
        }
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

bool DisplayPath::showsScreens(std::string_view platformName) {
    // Qt's platforms that draw into memory, a remote viewer or the console framebuffer.
    static constexpr std::array<std::string_view, 6> unseen = {
        "offscreen", "minimal", "minimalegl", "vnc", "linuxfb", "vkkhrdisplay"};
    return std::find(unseen.begin(), unseen.end(), platformName) == unseen.end();
}

std::string DisplayPath::noDisplayLine(const Environment& environment) {
    const auto shown = [&](std::string_view name) {
        const auto value = environment(name);
        return std::string(name) + "=" + (value ? "\"" + *value + "\"" : std::string("(unset)"));
    };
    return "vesperlock: Vesperlock needs a graphical session, and no X11 or Wayland display could "
           "be opened (" +
           shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") + ")";
}

void DisplayPath::apply() {
    const auto platform = platformFor(&ProcessSetup::environment);
    if (platform) {
        ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    }
}

} // namespace vesperlock
