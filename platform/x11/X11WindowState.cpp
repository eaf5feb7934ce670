#include "platform/x11/X11WindowState.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace vesperlock::platform::x11 {

namespace {
// Every name's atom in a single round trip: the overlay asks while it is being mapped, when the
// X server is busiest, and each wait for a reply delays covering the screens.
template <std::size_t N>
std::array<xcb_atom_t, N> atoms(xcb_connection_t* connection, const char* const (&names)[N]) {
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i) {
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, N> result{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        result[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
    }
    return result;
}

xcb_connection_t* connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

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
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::size(states),
                        states);
    const std::uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
    xcb_flush(c);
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
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, screen->root, showing, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const bool on = reply && xcb_get_property_value_length(reply) == 4 &&
                    *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) != 0;
    free(reply);
    if (!on) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = screen->root;
    message.type = showing;
    message.data.data32[0] = 0;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace vesperlock::platform::x11
