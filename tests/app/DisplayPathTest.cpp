/*
 * Tests DisplayPath. platformFor reads session variables through a lookup function and returns the
 * QT_QPA_PLATFORM value to set, or no value to leave it alone. showsScreens sorts platform plugin
 * names by whether they drive screens a person sees, and apply writes the decision into the real
 * process environment. Passing a lookup lets the table cases use a plain map instead of the
 * process's own variables.
 */
#include "app/DisplayPath.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace vesperlock::test {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// A name missing from the map reads as unset, while a name mapped to "" stays a present, empty
// value; the cases for an empty DISPLAY and an empty QT_QPA_PLATFORM depend on that difference.
std::optional<std::string> platformFor(const Variables& variables) {
    return DisplayPath::platformFor([&](std::string_view name) -> std::optional<std::string> {
        // find accepts the string_view directly because std::less<> makes the map's comparison
        // transparent.
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    });
}

TEST(DisplayPathTest, EachSessionGetsThePathThatHoldsThere) {
    const std::optional<std::string> leave;
    const std::optional<std::string> xwayland = "xcb";
    // Semicolons give Qt a list to try in order: Wayland first, then xcb.
    const std::optional<std::string> native = "wayland;xcb";
    const Variables gnome = {{"WAYLAND_DISPLAY", "wayland-0"},
                             {"DISPLAY", ":0"},
                             {"XDG_SESSION_TYPE", "wayland"},
                             {"XDG_CURRENT_DESKTOP", "GNOME"}};
    // Takes the base by value and overwrites or adds entries, so with(gnome,
    // {{"XDG_CURRENT_DESKTOP", "KDE"}}) is gnome's four variables with only the desktop changed.
    auto with = [](Variables variables, const Variables& more) {
        for (const auto& [name, value] : more) {
            variables[name] = value;
        }
        return variables;
    };
    // By these cases, a Wayland session with an X display gets xcb, with some exceptions that get
    // wayland;xcb instead: sway, Hyprland or wlroots named as a whole colon-separated desktop
    // entry, sway shown by SWAYSOCK or XDG_SESSION_DESKTOP, or an empty DISPLAY. A non-empty
    // QT_QPA_PLATFORM is kept, except that a lone "wayland" outside a Wayland session is widened.
    const struct {
        const char* session;
        Variables variables;
        std::optional<std::string> expected;
    } cases[] = {
        {"X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, leave},
        {"nothing known", {}, leave},
        {"GNOME", gnome, xwayland},
        {"Ubuntu's GNOME", with(gnome, {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}), xwayland},
        {"Plasma", with(gnome, {{"XDG_CURRENT_DESKTOP", "KDE"}}), xwayland},
        {"an unknown compositor", with(gnome, {{"XDG_CURRENT_DESKTOP", "Mystery"}}), xwayland},
        {"only the session type says Wayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}},
         xwayland},
        {"sway, by its socket", with(gnome, {{"XDG_CURRENT_DESKTOP", ""}, {"SWAYSOCK", "/s"}}),
         native},
        {"sway, by its session name",
         with(gnome, {{"XDG_CURRENT_DESKTOP", ""}, {"XDG_SESSION_DESKTOP", "sway"}}), native},
        {"Hyprland", with(gnome, {{"XDG_CURRENT_DESKTOP", "Hyprland"}}), native},
        {"wlroots among other names", with(gnome, {{"XDG_CURRENT_DESKTOP", "foo:wlroots"}}),
         native},
        {"a name that merely contains sway", with(gnome, {{"XDG_CURRENT_DESKTOP", "swayish"}}),
         xwayland},
        {"no XWayland at all", with(gnome, {{"DISPLAY", ""}}), native},
        {"the user's own choice", with(gnome, {{"QT_QPA_PLATFORM", "wayland"}}), leave},
        {"the user's own choice on sway",
         with(gnome, {{"SWAYSOCK", "/s"}, {"QT_QPA_PLATFORM", "xcb"}}), leave},
        {"an empty choice is none", with(gnome, {{"QT_QPA_PLATFORM", ""}}), xwayland},
        {"a lone wayland in an X11 session",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}, {"QT_QPA_PLATFORM", "wayland"}},
         native},
        {"a lone wayland with nothing at all", {{"QT_QPA_PLATFORM", "wayland"}}, native},
        {"xcb in an X11 session", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}, leave},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platformFor(c.variables), c.expected) << c.session;
    }
}

TEST(DisplayPathTest, OnlyPlatformsWithScreensAPersonSeesAreAccepted) {
    for (const char* seen : {"xcb", "wayland", "wayland-egl", "eglfs", "cocoa"}) {
        EXPECT_TRUE(DisplayPath::showsScreens(seen)) << seen;
    }
    for (const char* unseen : {"offscreen", "minimal", "minimalegl", "vnc", "linuxfb"}) {
        EXPECT_FALSE(DisplayPath::showsScreens(unseen)) << unseen;
    }
}

TEST(DisplayPathTest, ApplySetsThePlatformOnlyWhereItDecides) {
    {
        ScopedEnvironment environment;
        environment.unset("QT_QPA_PLATFORM");
        environment.set("WAYLAND_DISPLAY", "wayland-1");
        environment.set("DISPLAY", ":0");
        environment.set("SWAYSOCK", "/run/user/1000/sway-ipc.sock");
        DisplayPath::apply();
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland;xcb");
    }
    {
        ScopedEnvironment environment;
        // A choice already set, here one platformFor would never pick, survives apply unchanged.
        environment.set("QT_QPA_PLATFORM", "offscreen");
        environment.set("WAYLAND_DISPLAY", "wayland-1");
        DisplayPath::apply();
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
    }
}

} // namespace
} // namespace vesperlock::test
