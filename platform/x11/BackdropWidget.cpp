#include "platform/x11/BackdropWidget.h"

#include "core/BenchTrace.h"
#include "platform/x11/BackdropBlur.h"
#include "platform/x11/ScreenGrab.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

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
    // Straight from the X server where the screen's pixels map one to one, the picture taken on
    // the worker; Qt's grab, here and now, elsewhere.
    ScreenGrab pending = screen->devicePixelRatio() == 1.0
                             ? ScreenGrab::request(area, BackdropBlur::reducedSize(area.size()))
                             : ScreenGrab();
    QImage grabbed;
    if (!pending.valid()) {
        const QPoint origin = area.topLeft() - screen->geometry().topLeft();
        grabbed =
            screen->grabWindow(0, origin.x(), origin.y(), area.width(), area.height()).toImage();
        if (grabbed.isNull()) {
            return;
        }
    }
    blurring_ = std::async(std::launch::async, [this, area, pending = std::move(pending),
                                                captured = std::move(grabbed)]() mutable {
        // The blur can wait: while the windows are being mapped and first painted, the main
        // thread, the X server and the window manager need every core, and the windows show the
        // dimmed fill until the blur is ready. The lowest priority rather than none at all: a
        // window being deleted waits for this task. On Linux, a thread id sets that thread's alone.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        // Out of the captures at once: the task keeps its function, and with it the full-size
        // grab, for as long as the result is held.
        const QImage source = pending.valid() ? pending.take() : std::move(captured);
        captured = QImage();
        Blurred blurred;
        if (!BackdropBlur::isBlank(source)) {
            // The server may have scaled the picture down already.
            blurred.picture = source.size() == area.size() ? BackdropBlur::blur(source)
                                                           : BackdropBlur::blurReduced(source);
            blurred.frame = BackdropBlur::painted(blurred.picture, area.size());
        }
        // Queued to this widget's thread; the widget's destructor waits for this task, so the
        // widget outlives the call.
        QMetaObject::invokeMethod(this, &BackdropWidget::blurReady, Qt::QueuedConnection);
        return blurred;
    });
}

void BackdropWidget::blurReady() {
    if (blurring_.valid()) {
        takeBlurred();
        update();
    }
}

void BackdropWidget::takeBlurred() {
    Blurred blurred = blurring_.get();
    picture_ = std::move(blurred.picture);
    frame_ = std::move(blurred.frame);
}

void BackdropWidget::paintEvent(QPaintEvent* event) {
    // A blur that finished while this paint was waiting in the queue is painted now, rather than
    // the fill followed by a second full paint.
    if (blurring_.valid() &&
        blurring_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        takeBlurred();
        // A paint of a part only (the code field's, say): the rest still shows the fill, and
        // blurReady() will find nothing left to take.
        if (event->rect() != rect()) {
            update();
        }
    }
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(event->rect(), fallbackColor());
    } else if (frame_.size() == size()) {
        painter.drawImage(event->rect(), frame_, event->rect());
        if (event->rect() == rect()) {
            frame_ = QImage();
        }
    } else {
        BackdropBlur::paint(painter, rect(), picture_, event->rect());
    }
    // For the latency benchmark: the window's first paint covers its screen (its children, the
    // dimming first, are painted in the same pass); the blurred picture may come later.
    const auto trace = [this](const char* event) {
        const auto screen = QGuiApplication::screens().indexOf(window()->screen());
        benchTrace(std::string(event) + " screen=" + std::to_string(screen));
    };
    if (!tracedCovered_) {
        tracedCovered_ = true;
        trace("covered");
    }
    if (settled() && !tracedPainted_) {
        tracedPainted_ = true;
        trace("painted");
    }
}

} // namespace vesperlock::platform::x11
