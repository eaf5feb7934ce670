#pragma once

#include <QImage>

namespace vesperlock::platform::x11 {

// The frosted backdrop of an overlay, computed from a grab of the screen: without a compositor a
// window cannot show what lies behind it, so it paints a blurred picture of it instead.
class BackdropBlur {
public:
    // Downscales by 4, runs three box-blur passes of radius 6 and scales back up smoothly, so the
    // result is about as soft as a 24-pixel blur at a fraction of the cost.
    static QImage blur(const QImage& source);
    // True for a picture that shows nothing: null, or black in every pixel. XWayland and some
    // compositors hand out such a grab instead of refusing; a dark fill reads better than black.
    static bool isBlank(const QImage& picture);

private:
    static void boxBlurPass(QImage& image, int radius);
};

} // namespace vesperlock::platform::x11
