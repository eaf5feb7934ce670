#pragma once

#include <QImage>

namespace vesperlock::platform::x11 {

// The frosted backdrop of an overlay, computed from a grab of the screen: without a compositor a
// window cannot show what lies behind it, so it paints a blurred picture of it instead.
class BackdropBlur {
public:
    // Downscales by 4 and runs three box-blur passes of radius 6: about as soft as a 24-pixel
    // blur at a fraction of the cost. The result stays at the reduced scale (a sixteenth of the
    // memory); whoever paints it scales it up smoothly, which a blur this strong does not show.
    static QImage blur(const QImage& source);
    static QSize reducedSize(QSize full);
    // True for a picture that shows nothing: null, or black in every pixel. XWayland and some
    // compositors hand out such a grab instead of refusing; a dark fill reads better than black.
    static bool isBlank(const QImage& picture);

private:
    static void boxBlurPass(QImage& image, int radius);
};

} // namespace vesperlock::platform::x11
