#include "platform/x11/BackdropBlur.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vesperlock::platform::x11 {

namespace {
constexpr int downscale = 4;
constexpr int passes = 3;
constexpr int radius = 6;

constexpr int window = 2 * radius + 1;

// The mean of a window's sum. The window is a constant, so this is a multiplication.
constexpr int mean(int sum) {
    return sum / window;
}

// One running-sum box blur along each row, with the edge pixels repeated beyond the ends.
void blurRows(QImage& image, std::vector<QRgb>& row) {
    const int width = image.width();
    row.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::copy(line, line + width, row.begin());
        const auto at = [&](int x) {
            return row[static_cast<std::size_t>(std::clamp(x, 0, width - 1))];
        };
        int r = 0;
        int g = 0;
        int b = 0;
        for (int x = -radius; x <= radius; ++x) {
            const QRgb p = at(x);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(mean(r), mean(g), mean(b));
            const QRgb out = at(x - radius);
            const QRgb in = at(x + radius + 1);
            r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out);
            b += qBlue(in) - qBlue(out);
        }
    }
}

// The same down each column, a whole row at a time: every step reads and writes rows in
// order instead of striding through memory a pixel at a time.
void blurColumns(QImage& image, std::vector<int>& sums) {
    const int width = image.width();
    const int height = image.height();
    const QImage source = image.copy();
    const auto rowAt = [&](int y) {
        return reinterpret_cast<const QRgb*>(source.constScanLine(std::clamp(y, 0, height - 1)));
    };
    sums.assign(static_cast<std::size_t>(width) * 3, 0);
    const auto add = [&](const QRgb* line, int sign) {
        for (int x = 0; x < width; ++x) {
            int* sum = &sums[static_cast<std::size_t>(x) * 3];
            sum[0] += sign * qRed(line[x]);
            sum[1] += sign * qGreen(line[x]);
            sum[2] += sign * qBlue(line[x]);
        }
    };
    for (int y = -radius; y <= radius; ++y) {
        add(rowAt(y), 1);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int* sum = &sums[static_cast<std::size_t>(x) * 3];
            line[x] = qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
        }
        add(rowAt(y - radius), -1);
        add(rowAt(y + radius + 1), 1);
    }
}
} // namespace

QImage BackdropBlur::blur(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    return blurReduced(
        averagedDown(source.convertToFormat(QImage::Format_RGB32), reducedSize(source.size())));
}

QImage BackdropBlur::blurReduced(QImage reduced) {
    if (reduced.isNull()) {
        return {};
    }
    reduced = reduced.convertToFormat(QImage::Format_RGB32);
    for (int pass = 0; pass < passes; ++pass) {
        boxBlurPass(reduced);
    }
    return reduced;
}

void BackdropBlur::paint(QPainter& painter, const QRect& target, const QImage& blurred) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, blurred);
}

QImage BackdropBlur::painted(const QImage& blurred, QSize full) {
    QImage frame(full, QImage::Format_RGB32);
    QPainter painter(&frame);
    paint(painter, frame.rect(), blurred);
    return frame;
}

QImage BackdropBlur::averagedDown(const QImage& source, QSize small) {
    // Each small pixel is the mean of the block of source pixels it stands for: one pass over
    // the source, and the start of the blur as well.
    const int width = source.width();
    const int height = source.height();
    QImage result(small, QImage::Format_RGB32);
    std::vector<int> columnStart(static_cast<std::size_t>(small.width()) + 1);
    for (int x = 0; x <= small.width(); ++x) {
        columnStart[static_cast<std::size_t>(x)] =
            static_cast<int>(std::int64_t{x} * width / small.width());
    }
    // Red and blue summed side by side in one word, green in another: a block is at most 7 by 7
    // pixels (a source under four times the result's size in each direction), and 49 times 255
    // fits in the 16 bits each gets.
    std::vector<std::uint32_t> redBlue(static_cast<std::size_t>(small.width()));
    std::vector<std::uint32_t> green(static_cast<std::size_t>(small.width()));
    for (int y = 0; y < small.height(); ++y) {
        const int top = static_cast<int>(std::int64_t{y} * height / small.height());
        const int bottom = static_cast<int>(std::int64_t{y + 1} * height / small.height());
        std::fill(redBlue.begin(), redBlue.end(), 0u);
        std::fill(green.begin(), green.end(), 0u);
        for (int row = top; row < bottom; ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(row));
            for (std::size_t x = 0; x < redBlue.size(); ++x) {
                std::uint32_t rb = 0;
                std::uint32_t g = 0;
                for (int column = columnStart[x]; column < columnStart[x + 1]; ++column) {
                    rb += line[column] & 0x00ff00ffu;
                    g += (line[column] >> 8) & 0xffu;
                }
                redBlue[x] += rb;
                green[x] += g;
            }
        }
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (std::size_t x = 0; x < redBlue.size(); ++x) {
            const auto count =
                static_cast<std::uint32_t>((bottom - top) * (columnStart[x + 1] - columnStart[x]));
            out[x] = qRgb(static_cast<int>((redBlue[x] >> 16) / count),
                          static_cast<int>(green[x] / count),
                          static_cast<int>((redBlue[x] & 0xffffu) / count));
        }
    }
    return result;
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

void BackdropBlur::boxBlurPass(QImage& image) {
    std::vector<QRgb> row;
    std::vector<int> sums;
    blurRows(image, row);
    blurColumns(image, sums);
}

} // namespace vesperlock::platform::x11
