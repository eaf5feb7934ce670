/*
 * Draws the clock label's text from cached images of each glyph. paintGlyphs builds a QRawFont at
 * the device-pixel size, centres the glyphs' kerned advances in the contents and draws each image
 * that glyphImage makes or finds. If any glyph cannot be rendered, it returns false and paintEvent
 * leaves the whole label to QLabel. Font, palette and scale changes discard the font and the
 * images, which bake in size and colour.
 */
#include "overlay/ClockFace.h"

#include <QEvent>
#include <QPainter>

#include <cmath>
#include <utility>
#include <vector>

namespace vesperlock {

ClockFace::ClockFace(QWidget* parent) : QLabel(parent) {}

void ClockFace::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        font_ = QRawFont();
        glyphs_.clear();
    }
}

void ClockFace::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        if (paintGlyphs(painter)) {
            return;
        }
    }
    QLabel::paintEvent(event);
}

bool ClockFace::paintGlyphs(QPainter& painter) {
    const qreal scale = devicePixelRatioF();
    // A font sized in points reports pixelSize -1 and is drawn the ordinary way.
    if (font().pixelSize() <= 0) {
        return false;
    }
    if (!font_.isValid() || scale != fontScale_) {
        // At the size in device pixels: each image is then drawn pixel for pixel.
        QFont deviceFont = font();
        deviceFont.setPixelSize(
            std::max(1, static_cast<int>(std::lround(font().pixelSize() * scale))));
        font_ = QRawFont::fromFont(deviceFont);
        fontScale_ = scale;
        glyphs_.clear();
    }
    const QString shown = text();
    const QList<quint32> indexes = font_.glyphIndexesForString(shown);
    // Glyph 0 is the missing glyph; it, or a glyph count unlike the text's length, falls back to
    // QLabel.
    if (!font_.isValid() || indexes.size() != shown.size() || indexes.contains(0u)) {
        return false;
    }
    const QList<QPointF> advances =
        font_.advancesForGlyphIndexes(indexes, QRawFont::KernedAdvances);
    qreal width = 0;
    for (const QPointF& advance : advances) {
        width += advance.x();
    }
    // Centred in the contents, in device pixels, as the label centres its text.
    const QRectF area = contentsRect();
    qreal x = std::round(area.center().x() * scale - width / 2);
    // Rounded to device pixels; ascent 80, descent 20 and centre y 100 at scale 1 give baseline
    // 100 − 50 + 80 = 130.
    const qreal baseline = std::round(area.center().y() * scale -
                                      (font_.ascent() + font_.descent()) / 2 + font_.ascent());
    // The clock needs a dozen glyphs; whatever else it is given stays bounded.
    if (glyphs_.size() > 64) {
        glyphs_.clear();
    }
    std::vector<const QImage*> images;
    for (const quint32 index : indexes) {
        // All images are fetched before any drawing, so a fallback never leaves half the text
        // painted; map references stay valid as later glyphs are inserted.
        const std::optional<QImage>& image = glyphImage(index);
        if (!image) {
            return false;
        }
        images.push_back(&*image);
    }
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        if (!images[i]->isNull()) {
            const QRectF bounds = font_.boundingRect(indexes[i]);
            // Rounded in device pixels, then divided back to logical coordinates for the painter.
            painter.drawImage(QPointF(std::round(x + bounds.left()) / scale,
                                      std::round(baseline + bounds.top()) / scale),
                              *images[i]);
        }
        x += advances[i].x();
    }
    return true;
}

const std::optional<QImage>& ClockFace::glyphImage(quint32 glyph) {
    if (auto found = glyphs_.find(glyph); found != glyphs_.end()) {
        return found->second;
    }
    const QImage coverage = font_.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
    const QColor color = palette().color(foregroundRole());
    std::optional<QImage> image;
    if (coverage.isNull()) {
        image = QImage();
    } else if (coverage.format() == QImage::Format_Alpha8 ||
               coverage.format() == QImage::Format_Indexed8) {
        image = QImage(coverage.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < coverage.height(); ++y) {
            const uchar* in = coverage.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = 0; x < coverage.width(); ++x) {
                // An 8-bit map holds the coverage itself; an indexed one, grey levels of it.
                const int covered = coverage.format() == QImage::Format_Alpha8
                                        ? in[x]
                                        : qGray(coverage.color(in[x]));
                // Coverage scales the colour's alpha before premultiplying: coverage 128 gives
                // alpha 128 on an opaque colour and 64 on one of alpha 128.
                out[x] = qPremultiply(
                    qRgba(color.red(), color.green(), color.blue(), covered * color.alpha() / 255));
            }
        }
        // So the painter maps one image pixel to one device pixel.
        image->setDevicePixelRatio(fontScale_);
    }
    // A none result is cached too, so every later paint falls back without redoing the work.
    return glyphs_.emplace(glyph, std::move(image)).first->second;
}

} // namespace vesperlock
