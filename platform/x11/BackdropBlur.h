#pragma once

#include <QImage>

class QPainter;

namespace vesperlock::platform::x11 {

// The frosted backdrop of an overlay, computed from a grab of the screen: without a compositor a
// window cannot show what lies behind it, so it paints a blurred picture of it instead.
class BackdropBlur {
public:
    // Downscales by 4 and runs three box-blur passes of radius 6: about as soft as a 24-pixel
    // blur at a fraction of the cost. The result stays at the reduced scale (a sixteenth of the
    // memory); whoever paints it scales it up smoothly, which a blur this strong does not show.
    static QImage blur(const QImage& source);
    // The same for a picture already at the reduced scale: only the blur passes.
    static QImage blurReduced(QImage reduced);
    static QSize reducedSize(QSize full);
    // Paints the part `area` of a result of blur() scaled up to `target`. Everything that shows
    // the blur paints it through here, so a part repainted later matches the pixels around it.
    static void paint(QPainter& painter, const QRect& target, const QImage& blurred,
                      const QRect& area);
    // The blur painted at full size, made off the main thread for the window's first paint.
    static QImage painted(const QImage& blurred, QSize full);
    // The part `part` of `blurred` stretched over `full`, interpolated between the centres of the
    // four nearest pixels.
    static QImage scaledUp(const QImage& blurred, QSize full, const QRect& part);
    // `source` (32-bit RGB) reduced to `small`, each pixel the mean of the block it stands for.
    static QImage averagedDown(const QImage& source, QSize small);
    // True for a picture that shows nothing: null, or black in every pixel. XWayland and some
    // compositors hand out such a grab instead of refusing; a dark fill reads better than black.
    static bool isBlank(const QImage& picture);
};

} // namespace vesperlock::platform::x11
