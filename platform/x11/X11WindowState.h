#pragma once

#include <QtGlobal>

#include <vector>

class QWidget;

namespace vesperlock::platform::x11 {

// Extended window-manager hints set on an X11 window before it is mapped (Qt merges its own
// _NET_WM_STATE atoms, such as ABOVE and FULLSCREEN, into the property when it maps the window).
class X11WindowState {
public:
    // _NET_WM_STATE_STICKY and _NET_WM_DESKTOP 0xFFFFFFFF: shown on every desktop.
    // _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER: no taskbar, pager or switcher entry.
    static void setEveryDesktopNoTaskbar(QWidget& window);
    // _NET_WM_FULLSCREEN_MONITORS: the full-screen window spans the one Xinerama monitor that is
    // its screen, wherever the window manager would otherwise put it. Nothing when no monitor
    // matches the screen exactly.
    static void setFullScreenMonitor(QWidget& window);
    // _NET_WM_STATE_ABOVE removed and added again: a window manager that keeps the flag but let
    // the window sink (xfwm4, once a full-screen window loses the focus) puts it back on top.
    static void askAbove(QWidget& window);
    // A window that bypasses the window manager: over its screen, above every sibling.
    static void placeOnTop(QWidget& window);
    // Whether _NET_CLIENT_LIST_STACKING has a mapped window that is none of `windows` and no
    // notification above the lowest of them.
    static bool othersAbove(const std::vector<QWidget*>& windows);
    // Ends the window manager's "show desktop" mode (_NET_SHOWING_DESKTOP), in which it keeps
    // every window hidden, the overlay's too.
    static void leaveShowingDesktop();
};

} // namespace vesperlock::platform::x11
