#include "platform/x11/BackdropBlur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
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

void BackdropBlur::paint(QPainter& painter, const QRect& target, const QImage& blurred,
                         const QRect& area) {
    const QRect part = (area & target).translated(-target.topLeft());
    if (!part.isEmpty()) {
        painter.drawImage(part.topLeft() + target.topLeft(),
                          scaledUp(blurred, target.size(), part));
    }
}

QImage BackdropBlur::painted(const QImage& blurred, QSize full) {
    return scaledUp(blurred, full, QRect(QPoint(0, 0), full));
}

QImage BackdropBlur::scaledUp(const QImage& blurred, QSize full, const QRect& part) {
    const QRect area = part & QRect(QPoint(0, 0), full);
    if (blurred.isNull() || area.isEmpty()) {
        return {};
    }
    const QImage source = blurred.convertToFormat(QImage::Format_RGB32);
    // Qt's smooth scaling costs several times this on a screen-sized picture and spreads over
    // threads the window system needs at that moment. Weights are in sixteenths: red and blue sit
    // side by side in one word, and 255 times 16 times 16 still fits the 16 bits each gets.
    struct Tap {
        int first;
        int second;
        std::uint32_t weight; // of the second, in sixteenths
    };
    const auto taps = [](int from, int to, int start, int count) {
        std::vector<Tap> result(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double at = (start + i + 0.5) * from / to - 0.5;
            const int first = static_cast<int>(std::floor(at));
            const auto weight = static_cast<std::uint32_t>(std::lround((at - first) * 16));
            result[static_cast<std::size_t>(i)] = {std::clamp(first, 0, from - 1),
                                                   std::clamp(first + 1, 0, from - 1), weight};
        }
        return result;
    };
    const std::vector<Tap> columns = taps(source.width(), full.width(), area.x(), area.width());
    const std::vector<Tap> rows = taps(source.height(), full.height(), area.y(), area.height());

    // Each source row needed, stretched across: two of them at a time, in step with the rows.
    const auto width = static_cast<std::size_t>(area.width());
    std::vector<std::uint32_t> stretched(width * 4);
    int held[2] = {-1, -1};
    const auto stretch = [&](int row, int slot) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        std::uint32_t* redBlue = &stretched[static_cast<std::size_t>(slot) * 2 * width];
        std::uint32_t* green = redBlue + width;
        for (std::size_t x = 0; x < width; ++x) {
            const Tap& tap = columns[x];
            const QRgb a = line[tap.first];
            const QRgb b = line[tap.second];
            redBlue[x] = (a & 0x00ff00ffu) * (16 - tap.weight) + (b & 0x00ff00ffu) * tap.weight;
            green[x] = ((a >> 8) & 0xffu) * (16 - tap.weight) + ((b >> 8) & 0xffu) * tap.weight;
        }
        held[slot] = row;
    };
    const auto slotOf = [&](int row, int keep) {
        for (int slot = 0; slot < 2; ++slot) {
            if (held[slot] == row) {
                return slot;
            }
        }
        const int slot = held[0] == keep ? 1 : 0;
        stretch(row, slot);
        return slot;
    };

    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const Tap& tap = rows[static_cast<std::size_t>(y)];
        const int top = slotOf(tap.first, tap.second);
        const int bottom = slotOf(tap.second, tap.first);
        const std::uint32_t* topRedBlue = &stretched[static_cast<std::size_t>(top) * 2 * width];
        const std::uint32_t* topGreen = topRedBlue + width;
        const std::uint32_t* bottomRedBlue =
            &stretched[static_cast<std::size_t>(bottom) * 2 * width];
        const std::uint32_t* bottomGreen = bottomRedBlue + width;
        const std::uint32_t upper = 16 - tap.weight;
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            // Rounded, then back from 256ths.
            const std::uint32_t redBlue =
                ((topRedBlue[x] * upper + bottomRedBlue[x] * tap.weight + 0x00800080u) >> 8) &
                0x00ff00ffu;
            const std::uint32_t green =
                ((topGreen[x] * upper + bottomGreen[x] * tap.weight + 0x80u) >> 8);
            out[x] = 0xff000000u | redBlue | (green << 8);
        }
    }
    return result;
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
