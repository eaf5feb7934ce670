/*
 * Sends an X request for a picture of a screen area without waiting for it, and later turns the
 * answer into a QImage that uses the reply's own buffer. request first checks for an X connection
 * and a root visual of 24-bit RGB in 32-bit least-significant-first words. It then either has the
 * render extension scale the area into a temporary pixmap and reads that, or reads the root window
 * at full size. A ScreenGrab holds only the connection, the request's sequence number and the
 * expected size. take waits for the reply once; discard, run on destruction and move-assignment,
 * drops a reply nobody took.
 */
#include "platform/x11/ScreenGrab.h"

#include "platform/x11/X11Log.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace vesperlock::platform::x11 {

namespace {

// The root window's visual, when its pixels are 24-bit RGB in 32-bit words (what nearly every
// X server uses); null otherwise.
const xcb_screen_t* trueColourScreen(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Pixels arrive in the server's byte order; only least-significant-first words match the
    // layout that take hands to QImage as RGB32.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return nullptr;
    }
    // Only the first screen's root window is considered.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen || screen->root_depth != 24) {
        return nullptr;
    }
    // The pixmap format for depth 24 decides whether a pixel takes 32 bits; if several depth-24
    // entries are listed, the last one decides, and with none this stays false.
    bool thirtyTwoBits = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == 24) {
            thirtyTwoBits = format.data->bits_per_pixel == 32;
        }
    }
    // The root visual is looked up among the allowed depths, and its masks must be exactly red,
    // green and blue bytes in that order.
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem;
         xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen->root_visual) {
                const auto* v = visual.data;
                return thirtyTwoBits && v->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                               v->red_mask == 0xff0000 && v->green_mask == 0x00ff00 &&
                               v->blue_mask == 0x0000ff
                           ? screen
                           : nullptr;
            }
        }
    }
    // The root visual was not listed: no readable layout.
    return nullptr;
}

// The picture format of the root window's visual, for drawing from it with the render
// extension; none without that extension.
xcb_render_pictformat_t rootFormat(xcb_connection_t* connection, const xcb_screen_t* screen) {
    // The extension data comes from the connection's cache; only the format query below costs a
    // round trip.
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!render || !render->present) {
        return XCB_NONE;
    }
    xcb_render_query_pict_formats_reply_t* formats = xcb_render_query_pict_formats_reply(
        connection, xcb_render_query_pict_formats(connection), nullptr);
    if (!formats) {
        return XCB_NONE;
    }
    // Stays XCB_NONE when no picture visual matches the root visual; if several match, the last
    // one wins.
    xcb_render_pictformat_t found = XCB_NONE;
    for (auto s = xcb_render_query_pict_formats_screens_iterator(formats); s.rem;
         xcb_render_pictscreen_next(&s)) {
        for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem;
             xcb_render_pictdepth_next(&d)) {
            for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem;
                 xcb_render_pictvisual_next(&v)) {
                if (v.data->visual == screen->root_visual) {
                    found = v.data->format;
                }
            }
        }
    }
    // XCB replies are malloc'ed and must be released with free.
    std::free(formats);
    return found;
}

// Render transforms use 16.16 fixed point: 2.5 becomes 163840, and 1 becomes 65536.
xcb_render_fixed_t fixed(double value) {
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536.0));
}

// Asks for `area` scaled down to `size` by the server: a sixteenth of the pixels to send, and
// no averaging left for this process. None without the render extension.
std::optional<xcb_get_image_cookie_t> requestScaled(xcb_connection_t* connection,
                                                    const xcb_screen_t* screen, const QRect& area,
                                                    QSize size) {
    // This blocks for one round trip to learn the format; without it, request falls back to a
    // full-size read.
    const xcb_render_pictformat_t format = rootFormat(connection, screen);
    if (format == XCB_NONE) {
        return std::nullopt;
    }
    // IncludeInferiors makes the root picture show the windows on it; the default mode would clip
    // children away and leave only the root's background.
    const xcb_render_picture_t source = xcb_generate_id(connection);
    const std::uint32_t includeChildren = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_render_create_picture(connection, source, screen->root, format,
                              XCB_RENDER_CP_SUBWINDOW_MODE, &includeChildren);
    // Each small pixel's centre maps to the centre of the block it stands for.
    const xcb_render_transform_t transform = {fixed(double(area.width()) / size.width()),
                                              0,
                                              fixed(area.x()),
                                              0,
                                              fixed(double(area.height()) / size.height()),
                                              fixed(area.y()),
                                              0,
                                              0,
                                              fixed(1)};
    // The transform maps a target point to a source point as scale times point plus offset: area
    // 1920x1080 at (1920,0) to 480x270 gives scale 4, so the first small pixel's centre 0.5
    // samples 1920 + 2 = 1922, the centre of the block 1920 to 1924.
    xcb_render_set_picture_transform(connection, source, transform);
    static constexpr char filter[] = "good";
    xcb_render_set_picture_filter(connection, source, std::strlen(filter), filter, 0, nullptr);
    // Target pixmap and picture share the root's depth and format, so the composite writes pixels
    // in the layout that take expects.
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root,
                      static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()));
    const xcb_render_picture_t target = xcb_generate_id(connection);
    xcb_render_create_picture(connection, target, pixmap, format, 0, nullptr);
    // SRC replaces the target's pixels with the filtered source, with no mask and no blending.
    xcb_render_composite(connection, XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, target, 0, 0, 0, 0,
                         0, 0, static_cast<uint16_t>(size.width()),
                         static_cast<uint16_t>(size.height()));
    // The pixmap is read with every plane; only this request has a reply to wait for later.
    const xcb_get_image_cookie_t cookie = xcb_get_image(
        connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, static_cast<uint16_t>(size.width()),
        static_cast<uint16_t>(size.height()), ~0u);
    // Freed after the image is read: the server handles requests in order.
    xcb_render_free_picture(connection, source);
    xcb_render_free_picture(connection, target);
    xcb_free_pixmap(connection, pixmap);
    // Only the sequence number is kept; take rebuilds the cookie from it.
    return cookie;
}

} // namespace

ScreenGrab ScreenGrab::request(const QRect& area, QSize reduced) {
    // nativeInterface gives null off X11, for instance on native Wayland, and qApp is null before
    // the application exists.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    ScreenGrab grab;
    // An empty area also yields an invalid grab.
    if (!connection || area.isEmpty()) {
        qCInfo(lcX11) << "no X connection: the backdrop is the dark fill";
        return grab;
    }
    const xcb_screen_t* screen = trueColourScreen(connection);
    if (!screen) {
        qCInfo(lcX11) << "the root window is not 24-bit colour: the backdrop is the dark fill";
        return grab;
    }
    // Scaling happens only when a different, non-empty size is asked for: 480x270 for a 1920x1080
    // area is scaled by the server; an empty or equal size reads at full size.
    if (!reduced.isEmpty() && reduced != area.size()) {
        // size_ records what the server will send, so take checks the reply against the reduced
        // size here.
        if (const auto cookie = requestScaled(connection, screen, area, reduced)) {
            grab.connection_ = connection;
            grab.sequence_ = cookie->sequence;
            grab.size_ = reduced;
            return grab;
        }
        // Without render the grab is at the area's full size, so callers cannot rely on getting
        // the reduced size.
        qCInfo(lcX11) << "no render extension to scale the screen with: read at full size";
    }
    // The root window is read directly; windows mapped after this request is sent are not in it.
    const xcb_get_image_cookie_t cookie = xcb_get_image(
        connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(area.x()),
        static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
        static_cast<uint16_t>(area.height()), ~0u);
    grab.connection_ = connection;
    grab.sequence_ = cookie.sequence;
    // take expects exactly area-size pixels from this reply.
    grab.size_ = area.size();
    return grab;
}

// The source gives up its connection, so only one object ever takes or discards the reply.
ScreenGrab::ScreenGrab(ScreenGrab&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), sequence_(other.sequence_),
      size_(other.size_) {}

// The self-assignment guard keeps discard from dropping the reply this object is about to keep.
ScreenGrab& ScreenGrab::operator=(ScreenGrab&& other) noexcept {
    if (this != &other) {
        // Any reply still pending in this object is dropped before another's is adopted.
        discard();
        connection_ = std::exchange(other.connection_, nullptr);
        sequence_ = other.sequence_;
        size_ = other.size_;
    }
    return *this;
}

ScreenGrab::~ScreenGrab() {
    discard();
}

void ScreenGrab::discard() {
    // An answer nobody takes would otherwise stay queued in the connection.
    if (connection_) {
        // Tells XCB to throw the reply away when it arrives, instead of holding it until someone
        // asks.
        xcb_discard_reply(connection_, sequence_);
        connection_ = nullptr;
    }
}

QImage ScreenGrab::take() {
    // Cleared first: a second take returns a null image, and the destructor does not discard a
    // reply already consumed.
    xcb_connection_t* connection = std::exchange(connection_, nullptr);
    if (!connection) {
        return {};
    }
    // Blocks until the server answers; with no error pointer given, an X error leaves the reply
    // null.
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection, xcb_get_image_cookie_t{sequence_}, nullptr);
    if (!reply) {
        qCInfo(lcX11)
            << "the X server did not give the screen's picture: the backdrop is the dark fill";
        return {};
    }
    // Four bytes a pixel with no row padding: 480 wide gives 1920 bytes a line, so 270 lines need
    // at least 518400 bytes.
    const qsizetype bytesPerLine = qsizetype(size_.width()) * 4;
    // A depth or length that does not match what was asked for gives a null image rather than
    // reading past the data.
    if (reply->depth != 24 || xcb_get_image_data_length(reply) < bytesPerLine * size_.height()) {
        std::free(reply);
        return {};
    }
    // The image lives in the reply's own buffer, freed with the last copy of the image.
    return QImage(
        xcb_get_image_data(reply), size_.width(), size_.height(), bytesPerLine,
        QImage::Format_RGB32, [](void* data) { std::free(data); }, reply);
}

} // namespace vesperlock::platform::x11
