#include "platform/x11/BackdropWidget.h"

#include "core/BenchTrace.h"
#include "platform/x11/BackdropBlur.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <string>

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
    QImage grab =
        screen->grabWindow(0, origin.x(), origin.y(), area.width(), area.height()).toImage();
    if (grab.isNull()) {
        return;
    }
    blurring_ = std::async(std::launch::async, [this, captured = std::move(grab)]() mutable {
        // Out of the capture at once: the task keeps its function, and with it the full-size
        // grab, for as long as the result is held.
        const QImage source = std::move(captured);
        QImage blurred = BackdropBlur::isBlank(source) ? QImage() : BackdropBlur::blur(source);
        // Queued to this widget's thread; the widget's destructor waits for this task, so the
        // widget outlives the call.
        QMetaObject::invokeMethod(this, &BackdropWidget::blurReady, Qt::QueuedConnection);
        return blurred;
    });
}

void BackdropWidget::blurReady() {
    if (blurring_.valid()) {
        picture_ = blurring_.get();
        update();
    }
}

void BackdropWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(event->rect(), fallbackColor());
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_);
    }
    if (settled() && !traced_) {
        traced_ = true;
        const int screen = static_cast<int>(QGuiApplication::screens().indexOf(window()->screen()));
        benchTrace("painted screen=" + std::to_string(screen));
    }
}

} // namespace vesperlock::platform::x11
