#include "platform/x11/BackdropWidget.h"

#include "platform/x11/BackdropBlur.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace vesperlock::platform::x11 {

BackdropWidget::BackdropWidget(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted here, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackdropWidget::showEvent(QShowEvent* event) {
    // Children get their show event before the top-level window is mapped: the last moment at
    // which the screen still shows what lies behind the overlay.
    if (!grabbed_) {
        grabbed_ = true;
        grabBehind();
    }
    QWidget::showEvent(event);
}

void BackdropWidget::grabBehind() {
    QWidget* top = window();
    const QRect area(top->geometry().topLeft() + mapTo(top, QPoint(0, 0)), size());
    QScreen* screen = top->windowHandle() ? top->windowHandle()->screen() : nullptr;
    if (!screen || !screen->geometry().intersects(area)) {
        screen = QGuiApplication::screenAt(area.center());
    }
    if (!screen) {
        return;
    }
    const QPoint origin = area.topLeft() - screen->geometry().topLeft();
    const QPixmap grab = screen->grabWindow(0, origin.x(), origin.y(), area.width(), area.height());
    if (grab.isNull()) {
        return;
    }
    blurring_ = std::async(std::launch::async, [image = grab.toImage()] {
        return BackdropBlur::isBlank(image) ? QImage() : BackdropBlur::blur(image);
    });
}

void BackdropWidget::paintEvent(QPaintEvent* event) {
    if (blurring_.valid()) {
        backdrop_ = QPixmap::fromImage(blurring_.get());
    }
    QPainter painter(this);
    if (backdrop_.isNull()) {
        painter.fillRect(event->rect(), fallbackColor());
        return;
    }
    if (backdrop_.size() == size()) {
        painter.drawPixmap(event->rect(), backdrop_, event->rect());
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), backdrop_);
    }
}

} // namespace vesperlock::platform::x11
