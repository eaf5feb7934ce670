#include "platform/x11/BackdropBlur.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vesperlock::platform::x11 {

namespace {
constexpr int downscale = 4;
constexpr int passes = 3;
constexpr int radius = 6;

constexpr int window = 2 * radius + 1;

// The blur works on every channel of a pixel as a 16-bit number, four to a pixel (blue, green,
// red, and alpha kept at 255): a window's sum, 13 times 255 at most, fits, and so the steps down
// the columns run over plain arrays of 16-bit numbers, which the compiler does several at a time.
using Channels = std::vector<std::uint16_t>;
// Blue, green, red, alpha in memory order: the layout of a 32-bit RGB picture on this byte order.
static_assert(std::endian::native == std::endian::little);

// The mean of a window's sum, rounded down: a sum times ceil(2^16 / 13), the top 16 bits of it,
// is exact for sums up to 6553.
constexpr std::uint32_t meanFactor = (65536 + window - 1) / window;
static_assert(window * 255 * (meanFactor * window - 65536) < 65536);

inline std::uint16_t mean(std::uint32_t sum) {
    return static_cast<std::uint16_t>((sum * meanFactor) >> 16);
}

// Four channels of a pixel as one word, so that a window's sums move along a row in one addition.
inline std::uint64_t pixelAt(const std::uint16_t* channels) {
    std::uint64_t word;
    std::memcpy(&word, channels, sizeof word);
    return word;
}

// One running-sum box blur along each row, with the edge pixels repeated beyond the ends. The
// sum never borrows across channels: what leaves the window was added to it before.
void blurRows(Channels& image, int width, int height, std::vector<std::uint64_t>& padded) {
    padded.resize(static_cast<std::size_t>(width + 2 * radius + 1));
    for (int y = 0; y < height; ++y) {
        std::uint16_t* line = &image[static_cast<std::size_t>(y) * width * 4];
        for (int i = 0; i < width + 2 * radius + 1; ++i) {
            padded[static_cast<std::size_t>(i)] =
                pixelAt(line + 4 * std::clamp(i - radius, 0, width - 1));
        }
        std::uint64_t sum = 0;
        for (int i = 0; i < window; ++i) {
            sum += padded[static_cast<std::size_t>(i)];
        }
        for (int x = 0; x < width; ++x) {
            std::uint16_t* out = line + 4 * x;
            out[0] = mean(sum & 0xffffu);
            out[1] = mean((sum >> 16) & 0xffffu);
            out[2] = mean((sum >> 32) & 0xffffu);
            out[3] = 255;
            sum += padded[static_cast<std::size_t>(x + window)];
            sum -= padded[static_cast<std::size_t>(x)];
        }
    }
}

// The same down each column, from `source` into `target`, a whole row at a time: every step
// reads and writes rows in order instead of striding through memory a pixel at a time.
void blurColumns(const Channels& source, Channels& target, int width, int height, Channels& sums) {
    const std::size_t count = static_cast<std::size_t>(width) * 4;
    const auto rowAt = [&](int y) { return &source[std::clamp(y, 0, height - 1) * count]; };
    sums.assign(count, 0);
    for (int y = -radius; y <= radius; ++y) {
        const std::uint16_t* in = rowAt(y);
        for (std::size_t i = 0; i < count; ++i) {
            sums[i] = static_cast<std::uint16_t>(sums[i] + in[i]);
        }
    }
    for (int y = 0; y < height; ++y) {
        std::uint16_t* out = &target[static_cast<std::size_t>(y) * count];
        const std::uint16_t* in = rowAt(y + radius + 1);
        const std::uint16_t* leaving = rowAt(y - radius);
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = mean(sums[i]);
            sums[i] = static_cast<std::uint16_t>(sums[i] + in[i] - leaving[i]);
        }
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
    const int width = reduced.width();
    const int height = reduced.height();
    const std::size_t count = static_cast<std::size_t>(width) * 4;
    Channels image(count * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uchar* line = reduced.constScanLine(y);
        std::copy(line, line + count, &image[static_cast<std::size_t>(y) * count]);
    }
    Channels columns(image.size());
    std::vector<std::uint64_t> padded;
    Channels sums;
    for (int pass = 0; pass < passes; ++pass) {
        blurRows(image, width, height, padded);
        blurColumns(image, columns, width, height, sums);
        std::swap(image, columns);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* in = &image[static_cast<std::size_t>(y) * count];
        std::copy(in, in + count, reduced.scanLine(y));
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
    // threads the window system needs at that moment. Weights are in sixteenths, and each
    // channel of a stretched row a 16-bit number: 255 times 16 times 16 still fits, so the steps
    // down the rows run over plain arrays of 16-bit numbers, several at a time.
    struct Tap {
        int first;
        int second;
        std::uint16_t weight; // of the second, in sixteenths
    };
    const auto taps = [](int from, int to, int start, int count) {
        std::vector<Tap> result(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double at = (start + i + 0.5) * from / to - 0.5;
            const int first = static_cast<int>(std::floor(at));
            const auto weight = static_cast<std::uint16_t>(std::lround((at - first) * 16));
            result[static_cast<std::size_t>(i)] = {std::clamp(first, 0, from - 1),
                                                   std::clamp(first + 1, 0, from - 1), weight};
        }
        return result;
    };
    const std::vector<Tap> columns = taps(source.width(), full.width(), area.x(), area.width());
    const std::vector<Tap> rows = taps(source.height(), full.height(), area.y(), area.height());

    // Each source row needed, stretched across: two of them at a time, in step with the rows.
    const std::size_t count = static_cast<std::size_t>(area.width()) * 4;
    std::vector<std::uint16_t> stretched(count * 2);
    int held[2] = {-1, -1};
    const auto stretch = [&](int row, int slot) {
        const uchar* line = source.constScanLine(row);
        std::uint16_t* out = &stretched[static_cast<std::size_t>(slot) * count];
        for (const Tap& tap : columns) {
            const uchar* a = line + 4 * tap.first;
            const uchar* b = line + 4 * tap.second;
            const auto left = static_cast<std::uint16_t>(16 - tap.weight);
            // Blue, green, red; the fourth byte is opaque whatever the source holds there.
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint16_t>(a[c] * left + b[c] * tap.weight);
            }
            out[3] = 255 * 16;
            out += 4;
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
        const std::uint16_t* top =
            &stretched[static_cast<std::size_t>(slotOf(tap.first, tap.second)) * count];
        const std::uint16_t* bottom =
            &stretched[static_cast<std::size_t>(slotOf(tap.second, tap.first)) * count];
        const auto upper = static_cast<std::uint16_t>(16 - tap.weight);
        const std::uint16_t lower = tap.weight;
        uchar* out = result.scanLine(y);
        for (std::size_t i = 0; i < count; ++i) {
            // Rounded, then back from 256ths.
            out[i] = static_cast<uchar>(
                static_cast<std::uint16_t>(top[i] * upper + bottom[i] * lower + 128) >> 8);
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

} // namespace vesperlock::platform::x11
