#include "overlay/DimmingLayer.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace vesperlock {

namespace {
// Qt's raster engine hands a translucent fill of 96 rows or more to its thread pool and waits for
// it: every repaint of the clock would wake helper threads and this one several times over, at a
// fraction of a millisecond saved. In bands of fewer rows it stays on this thread, with the same
// pixels.
constexpr int bandRows = 64;
} // namespace

DimmingLayer::DimmingLayer(QWidget* parent) : QWidget(parent) {}

void DimmingLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor color = palette().color(QPalette::Window);
    for (const QRect& rect : event->region()) {
        for (int top = rect.top(); top <= rect.bottom(); top += bandRows) {
            painter.fillRect(
                QRect(rect.left(), top, rect.width(), std::min(bandRows, rect.bottom() + 1 - top)),
                color);
        }
    }
}

} // namespace vesperlock
