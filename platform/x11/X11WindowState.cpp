/*
 * Sets and queries extended window-manager hints on the overlay's X windows over Qt's XCB
 * connection. Each setter interns its atom names in one batch, then sets properties, configures
 * the window or sends a client message to the root window, and flushes so the requests leave at
 * once. Every method does nothing, or answers false, without an X connection; the methods that
 * take a window, apart from setEveryDesktopNoTaskbar, also need it shown. othersAbove checks
 * stacking twice: first the root's children above windows that bypass the window manager, then the
 * manager's own stacking list, skipping the overlay's windows and notifications.
 */
#include "platform/x11/X11WindowState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace vesperlock::platform::x11 {

namespace {
// Every name's atom in a single round trip: the overlay asks while it is being mapped, when the
// X server is busiest, and each wait for a reply delays covering the screens.
template <std::size_t N>
std::array<xcb_atom_t, N> atoms(xcb_connection_t* connection, const char* const (&names)[N]) {
    // Every request is sent before any reply is awaited, so N names cost one round trip instead of
    // N.
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i) {
        // The second argument is zero, so the server creates an atom that does not exist yet
        // rather than answering XCB_ATOM_NONE.
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, N> result{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        // A failed request leaves XCB_ATOM_NONE in that slot.
        result[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        // free of a null reply does nothing.
        free(reply);
    }
    return result;
}

xcb_connection_t* connection() {
    // Null off X11, such as on native Wayland, or before a QGuiApplication exists.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    // Only the first screen's root is used, for messages and stacking queries alike.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t{XCB_NONE};
}

// A request to the window manager about `window`, as the extended hints define them.
void sendToWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                         std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the five data words 32-bit values.
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // The window manager listens for these on the root window with substructure redirect, so the
    // message goes there and not to the window itself.
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// A property's 32-bit values; empty when it is missing.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type) {
    // At most 4096 32-bit values are read; a property of another type gives no values.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    std::vector<std::uint32_t> result;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by four gives the number of 32-bit values.
        result.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return result;
}

// Where the window is a shown X11 window: its id.
std::optional<xcb_window_t> shownId(const QWidget& window) {
    // Checked before winId(), which would create a native window for a widget that has none.
    if (!window.isVisible() || window.windowHandle() == nullptr) {
        return std::nullopt;
    }
    return static_cast<xcb_window_t>(window.winId());
}
// Whether a window the window manager handles (a frame, a panel) lies above one of `windows`
// that bypasses it: only the stacking among the root's children tells.
bool managedWindowAboveBypassing(xcb_connection_t* c, const std::vector<QWidget*>& windows,
                                 const std::vector<xcb_window_t>& ours) {
    // Only shown windows that bypass the window manager count; when none do, nothing further is
    // asked.
    std::vector<xcb_window_t> bypassing;
    for (const QWidget* window : windows) {
        if (window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
            if (const auto id = shownId(*window)) {
                bypassing.push_back(*id);
            }
        }
    }
    if (bypassing.empty()) {
        return false;
    }
    // The root's children, with no window manager involved; a failed query answers false.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!tree) {
        return false;
    }
    // Bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // Copied out so the reply can be freed before further requests.
    const std::vector<xcb_window_t> stacking(children,
                                             children + xcb_query_tree_children_length(tree));
    free(tree);
    // If no bypassing window is among the root's children, this is the end and the answer is
    // false.
    const auto lowest = std::find_if(stacking.begin(), stacking.end(), [&](xcb_window_t w) {
        return std::find(bypassing.begin(), bypassing.end(), w) != bypassing.end();
    });
    // All attribute requests go out before any reply is read: one round trip however many windows
    // lie above.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (auto it = lowest; it != stacking.end(); ++it) {
        // The overlay's own windows never count as lying above it.
        if (std::find(ours.begin(), ours.end(), *it) == ours.end()) {
            cookies.push_back(xcb_get_window_attributes(c, *it));
        }
    }
    bool above = false;
    for (const xcb_get_window_attributes_cookie_t cookie : cookies) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, cookie, nullptr);
        // Menus and tooltips bypass the window manager too, and come and go by themselves.
        above = above || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                          !attributes->override_redirect);
        free(attributes);
    }
    return above;
}
} // namespace

// winId() creates the native window if needed, so this can run before the window is shown.
void X11WindowState::setEveryDesktopNoTaskbar(QWidget& window) {
    xcb_connection_t* c = connection();
    if (!c) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto [sticky, skipTaskbar, skipPager, state, desktop] =
        atoms(c, {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                  "_NET_WM_STATE", "_NET_WM_DESKTOP"});
    const xcb_atom_t states[] = {sticky, skipTaskbar, skipPager};
    // REPLACE writes the whole _NET_WM_STATE with these three atoms.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::size(states),
                        states);
    const std::uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
    // Flushed now, so the properties are set before Qt's map request for the window.
    xcb_flush(c);
}

void X11WindowState::setFullScreenMonitor(QWidget& window) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> id = shownId(window);
    const QScreen* screen = window.windowHandle() ? window.windowHandle()->screen() : nullptr;
    if (!c || !id || !screen) {
        return;
    }
    // Without the Xinerama extension the reply is null and no monitor is set.
    xcb_xinerama_query_screens_reply_t* reply =
        xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr);
    if (!reply) {
        return;
    }
    // Qt keeps a screen's top-left corner in the window system's pixels whatever its scaling.
    const QPoint corner = screen->geometry().topLeft();
    std::optional<std::uint32_t> monitor;
    xcb_xinerama_screen_info_iterator_t it = xcb_xinerama_query_screens_screen_info_iterator(reply);
    // Monitors are numbered in Xinerama's order and matched by top-left corner only: with monitors
    // at (0,0) and (1920,0), a screen at (1920,0) is monitor 1.
    for (std::uint32_t index = 0; it.rem > 0; ++index, xcb_xinerama_screen_info_next(&it)) {
        if (it.data->x_org == corner.x() && it.data->y_org == corner.y()) {
            monitor = index;
            break;
        }
    }
    free(reply);
    // No exact match: the window manager keeps its own placement.
    if (!monitor) {
        return;
    }
    const xcb_atom_t monitors = atoms(c, {"_NET_WM_FULLSCREEN_MONITORS"})[0];
    // Top, bottom, left and right edges on the one monitor; 1: a normal application.
    sendToWindowManager(c, *id, monitors, {*monitor, *monitor, *monitor, *monitor, 1});
    xcb_flush(c);
}

void X11WindowState::askAbove(QWidget& window) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> id = shownId(window);
    if (!c || !id) {
        return;
    }
    const auto [state, above] = atoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    constexpr std::uint32_t remove = 0;
    constexpr std::uint32_t add = 1;
    // Adding alone does nothing where the flag is still set.
    sendToWindowManager(c, *id, state, {remove, above, 0, 1, 0});
    sendToWindowManager(c, *id, state, {add, above, 0, 1, 0});
    xcb_flush(c);
}

void X11WindowState::placeOnTop(QWidget& window) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> id = shownId(window);
    const QScreen* screen = window.windowHandle() ? window.windowHandle()->screen() : nullptr;
    if (!c || !id || !screen) {
        return;
    }
    // In the window system's pixels: the corner as it is, the size scaled.
    const QRect frame = screen->geometry();
    // A screen of 1280x720 at ratio 1.5 gives a size of 1920x1080.
    const QSize size = frame.size() * screen->devicePixelRatio();
    // The values follow the order of the mask bits: x, y, width, height, then stack mode.
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(frame.x()), static_cast<std::uint32_t>(frame.y()),
        static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height()),
        XCB_STACK_MODE_ABOVE};
    // Stack mode Above with no sibling raises the window above all its siblings.
    xcb_configure_window(c, *id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(c);
}

bool X11WindowState::othersAbove(const std::vector<QWidget*>& windows) {
    xcb_connection_t* c = connection();
    if (!c) {
        return false;
    }
    // Only shown windows have X ids to find in the stacking lists.
    std::vector<xcb_window_t> ours;
    for (const QWidget* window : windows) {
        if (const auto id = shownId(*window)) {
            ours.push_back(*id);
        }
    }
    if (ours.empty()) {
        return false;
    }
    // A managed window above a bypassing one is enough; the manager's list does not include
    // bypassing windows.
    if (managedWindowAboveBypassing(c, windows, ours)) {
        return true;
    }
    const auto [stackingAtom, typeAtom, notification] =
        atoms(c, {"_NET_CLIENT_LIST_STACKING", "_NET_WM_WINDOW_TYPE",
                  "_NET_WM_WINDOW_TYPE_NOTIFICATION"});
    // Bottom to top.
    const std::vector<std::uint32_t> stacking = values(c, rootOf(c), stackingAtom, XCB_ATOM_WINDOW);
    // If none of the overlay's windows is in the list, the loop below is empty.
    const auto lowest = std::find_if(stacking.begin(), stacking.end(), [&](std::uint32_t w) {
        return std::find(ours.begin(), ours.end(), w) != ours.end();
    });
    for (auto it = lowest; it != stacking.end(); ++it) {
        if (std::find(ours.begin(), ours.end(), *it) != ours.end()) {
            continue;
        }
        // Notices may show above everything; a window the manager keeps unmapped shows nothing.
        const std::vector<std::uint32_t> types = values(c, *it, typeAtom, XCB_ATOM_ATOM);
        if (std::find(types.begin(), types.end(), notification) != types.end()) {
            continue;
        }
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *it), nullptr);
        // A window must be viewable to count: mapped, with every ancestor mapped.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (viewable) {
            // The first such window settles the answer; the rest are not asked about.
            return true;
        }
    }
    return false;
}

void X11WindowState::leaveShowingDesktop() {
    xcb_connection_t* c = connection();
    if (!c) {
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) {
        return;
    }
    const xcb_atom_t showing = atoms(c, {"_NET_SHOWING_DESKTOP"})[0];
    // Only the first 32-bit value of the property is read.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, screen->root, showing, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    // A missing property or one of another length counts as off, so no message is sent.
    const bool on = reply && xcb_get_property_value_length(reply) == 4 &&
                    *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) != 0;
    free(reply);
    if (!on) {
        return;
    }
    // The message names the root window, and a first data word of zero asks the window manager to
    // leave show-desktop mode.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = screen->root;
    message.type = showing;
    message.data.data32[0] = 0;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Flushed now, so the window manager hears this before the overlay's windows are mapped.
    xcb_flush(c);
}

} // namespace vesperlock::platform::x11
