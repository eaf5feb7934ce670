#pragma once

#include <vector>

class QWidget;

namespace vesperlock::platform {

// What it takes, beyond Qt, for a full-screen window to shield its screen: each backend
// (platform/x11, later platform/macos) implements this in its own folder.
class WindowShield {
public:
    // Before `window` is shown: keep it on every desktop and out of the taskbar, pager and window
    // switcher, and bring the desktop out of any mode that hides windows.
    static void prepare(QWidget& window);
    // Once `window` is shown: tells the window manager which monitor it spans and asks again
    // that it stay above every other window, panels included. Some window managers (xfwm4) drop
    // a full-screen window that lost the focus below the panels and later windows.
    static void keepAbove(QWidget& window);
    // Whether another application's window (not a notification) is stacked above one of
    // `windows`.
    static bool othersAbove(const std::vector<QWidget*>& windows);
    // A child of `parent` that paints what lies behind `parent`'s top-level window, blurred; it
    // takes its picture just before that window is first shown.
    static QWidget* makeBackdrop(QWidget* parent);
    // Once the shielding windows are deleted: frees what the window system's connection still
    // keeps for them.
    static void windowsClosed();
};

} // namespace vesperlock::platform
