#include "overlay/OverlayWindow.h"

namespace vesperlock {

OverlayWindow::OverlayWindow(platform::WindowSystem& windowSystem,
                             platform::Application& application, const platform::Rect& contentRect,
                             std::uint64_t styleMask, std::uint64_t backing, bool defer)
    : application_(application),
      window_(windowSystem.makeWindow(contentRect, styleMask, backing, defer, this)) {}

// A borderless window takes typing only because of these two.
bool OverlayWindow::canBecomeKey() const {
    return true;
}

bool OverlayWindow::canBecomeMain() const {
    return true;
}

bool OverlayWindow::performKeyEquivalent(const platform::KeyEvent& event) {
    // Exactly "q": with Shift held the characters are "Q", so Command-Shift-Q is not a quit.
    if ((event.modifierFlags & platform::ModifierFlag::Command) != 0 &&
        event.charactersIgnoringModifiers == "q") {
        application_.terminate(0);
        return true;
    }
    return false;
}

} // namespace vesperlock
