// The X11 shield (also through XWayland): extended window-manager hints set before mapping, and
// a backdrop painted from a grab of the screen. On the native Wayland path there are no hints to
// set (the compositor's full-screen handling keeps the window on its output and above) and no
// grab, so the same code leaves a dark-filled window.
#include "platform/WindowShield.h"

#include "platform/x11/BackdropWidget.h"
#include "platform/x11/X11WindowState.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

namespace vesperlock::platform {

void WindowShield::prepare(QWidget& window) {
    x11::X11WindowState::leaveShowingDesktop();
    x11::X11WindowState::setEveryDesktopNoTaskbar(window);
}

void WindowShield::keepAbove(QWidget& window) {
    if (window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
        // Nobody else places or stacks it.
        x11::X11WindowState::placeOnTop(window);
        return;
    }
    x11::X11WindowState::setFullScreenMonitor(window);
    x11::X11WindowState::askAbove(window);
}

bool WindowShield::othersAbove(const std::vector<QWidget*>& windows) {
    return x11::X11WindowState::othersAbove(windows);
}

QWidget* WindowShield::makeBackdrop(QWidget* parent) {
    return new x11::BackdropWidget(parent);
}

void WindowShield::windowsClosed() {
    // Qt talks to the server through XCB, but Xlib shares the connection: for each request XCB
    // sends while Xlib holds the socket, Xlib keeps a small record (several for every window
    // created) that it frees only when it reads a reply. One round trip after the windows go
    // keeps that list from growing night after night.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) {
        XSync(display, False);
    }
}

} // namespace vesperlock::platform
