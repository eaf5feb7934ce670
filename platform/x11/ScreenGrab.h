#pragma once

#include <QImage>
#include <QRect>

struct xcb_connection_t;

namespace vesperlock::platform::x11 {

// A picture of part of the X screen, read straight from the server into the image's memory.
// Asked for on the main thread and waited for on another: the server answers requests in the
// order they were sent, so a window mapped after the request is not in the picture, yet nobody
// waits for the picture on the way to mapping it. (Qt's own grab waits, and converts and copies
// the picture twice.)
class ScreenGrab {
public:
    // Sends the request for `area`, in the root window's pixels, scaled down by the server to
    // `reduced` where it has the render extension, else at full size. Not valid without an X
    // connection or on a screen whose pixels are not 32-bit true colour.
    static ScreenGrab request(const QRect& area, QSize reduced = QSize());

    ScreenGrab() = default;
    ScreenGrab(ScreenGrab&& other) noexcept;
    ScreenGrab& operator=(ScreenGrab&& other) noexcept;
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;
    ~ScreenGrab();

    bool valid() const { return connection_ != nullptr; }
    // Waits for the server's answer; null when it refused. Once only; from any thread.
    QImage take();

private:
    void discard();

    xcb_connection_t* connection_ = nullptr;
    unsigned int sequence_ = 0;
    QSize size_;
};

} // namespace vesperlock::platform::x11
