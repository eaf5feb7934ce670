#pragma once

#include <QtGlobal>

class QWidget;

namespace vesperlock::platform::x11 {

// Extended window-manager hints set on an X11 window before it is mapped (Qt merges its own
// _NET_WM_STATE atoms, such as ABOVE and FULLSCREEN, into the property when it maps the window).
class X11WindowState {
public:
    // _NET_WM_STATE_STICKY and _NET_WM_DESKTOP 0xFFFFFFFF: shown on every desktop.
    // _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER: no taskbar, pager or switcher entry.
    static void setEveryDesktopNoTaskbar(QWidget& window);
    // Ends the window manager's "show desktop" mode (_NET_SHOWING_DESKTOP), in which it keeps
    // every window hidden, the overlay's too.
    static void leaveShowingDesktop();
};

} // namespace vesperlock::platform::x11
