#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesperlock {

// How the overlay reaches the screens in a Wayland session, decided from what the session is.
// A plain Wayland client can neither stay above other windows nor hold the keyboard on GNOME and
// Plasma, so there the overlay runs through XWayland, which both honour. wlroots compositors
// (sway and its relatives) put every XWayland full-screen window on the first output, but give
// a native full-screen window its own output, above later windows and with the keyboard.
class DisplayPath {
public:
    using Environment = std::function<std::optional<std::string>(std::string_view)>;

    // The value for QT_QPA_PLATFORM, or nothing to leave Qt's own choice: outside a Wayland
    // session, and whenever the user set QT_QPA_PLATFORM, but for a lone "wayland" with no
    // Wayland display, which falls back to X11 instead of ending the program.
    static std::optional<std::string> platformFor(const Environment& environment);
    // Whether a Qt platform puts windows on screens a person sees: "offscreen", "minimal",
    // "vnc" and the like would report an overlay that covers nothing.
    static bool showsScreens(std::string_view platformName);
    // The line said, and the program ended, when no display can be opened at all.
    static std::string noDisplayLine(const Environment& environment);
    // Sets QT_QPA_PLATFORM from the process's environment; before the QApplication exists.
    static void apply();
};

} // namespace vesperlock
