// The X11 shield (also through XWayland): extended window-manager hints set before mapping, and
// a backdrop painted from a grab of the screen. On the native Wayland path there are no hints to
// set (the compositor's full-screen handling keeps the window on its output and above) and no
// grab, so the same code leaves a dark-filled window.
#include "platform/WindowShield.h"

#include "platform/x11/BackdropWidget.h"
#include "platform/x11/X11WindowState.h"

namespace vesperlock::platform {

void WindowShield::prepare(QWidget& window) {
    x11::X11WindowState::leaveShowingDesktop();
    x11::X11WindowState::setUnmappedState(window);
}

QWidget* WindowShield::makeBackdrop(QWidget* parent) {
    return new x11::BackdropWidget(parent);
}

} // namespace vesperlock::platform
