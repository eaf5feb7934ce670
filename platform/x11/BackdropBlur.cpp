#include "platform/x11/BackdropBlur.h"

#include <algorithm>
#include <vector>

namespace vesperlock::platform::x11 {

namespace {
constexpr int downscale = 4;
constexpr int passes = 3;
constexpr int radius = 6;

// One running-sum box blur along a line of `count` pixels spaced `stride` apart.
void blurLine(QRgb* line, int count, int stride, int r, std::vector<QRgb>& scratch) {
    scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<std::size_t>(i)] = line[i * stride];
    }
    const int window = 2 * r + 1;
    int sumR = 0;
    int sumG = 0;
    int sumB = 0;
    auto at = [&](int i) { return scratch[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    for (int i = -r; i <= r; ++i) {
        const QRgb p = at(i);
        sumR += qRed(p);
        sumG += qGreen(p);
        sumB += qBlue(p);
    }
    for (int i = 0; i < count; ++i) {
        line[i * stride] = qRgb(sumR / window, sumG / window, sumB / window);
        const QRgb out = at(i - r);
        const QRgb in = at(i + r + 1);
        sumR += qRed(in) - qRed(out);
        sumG += qGreen(in) - qGreen(out);
        sumB += qBlue(in) - qBlue(out);
    }
}
} // namespace

QImage BackdropBlur::blur(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    QImage image =
        source.convertToFormat(QImage::Format_RGB32)
            .scaled(reducedSize(source.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int pass = 0; pass < passes; ++pass) {
        boxBlurPass(image, radius);
    }
    return image;
}

QSize BackdropBlur::reducedSize(QSize full) {
    return QSize(std::max(1, full.width() / downscale), std::max(1, full.height() / downscale));
}

bool BackdropBlur::isBlank(const QImage& picture) {
    if (picture.isNull()) {
        return true;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] & 0x00ffffffu) != 0) {
                return false;
            }
        }
    }
    return true;
}

void BackdropBlur::boxBlurPass(QImage& image, int r) {
    std::vector<QRgb> scratch;
    const int width = image.width();
    const int height = image.height();
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / sizeof(QRgb));
    for (int y = 0; y < height; ++y) {
        blurLine(bits + y * stride, width, 1, r, scratch);
    }
    for (int x = 0; x < width; ++x) {
        blurLine(bits + x, height, stride, r, scratch);
    }
}

} // namespace vesperlock::platform::x11
