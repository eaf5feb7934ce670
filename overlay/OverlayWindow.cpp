#include "overlay/OverlayWindow.h"

#include "overlay/DimmingLayer.h"
#include "platform/QuitKey.h"
#include "platform/WindowShield.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace vesperlock {

namespace {
QVBoxLayout* fill(QWidget* parent, QWidget* child) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return layout;
}
} // namespace

OverlayWindow::OverlayWindow(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screen_(screen) {
    setWindowTitle(QStringLiteral("Vesperlock"));
    backdrop_ = platform::WindowShield::makeBackdrop(this);
    dimming_ = new DimmingLayer(backdrop_);
    QPalette palette = dimming_->palette();
    palette.setColor(QPalette::Window,
                     QColor(0, 0, 0, static_cast<int>(std::lround(dimmingAlpha * 255))));
    dimming_->setPalette(palette);
    // The window is its screen's size whatever its content asks for: a window grown past its
    // screen covers nothing where it counts and never matches its screen again.
    fill(this, backdrop_)->setSizeConstraint(QLayout::SetNoConstraint);
    fill(backdrop_, dimming_);
    if (screen_) {
        setGeometry(screen_->geometry());
    }
}

void OverlayWindow::showOnScreen(bool activate) {
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    if (screen_) {
        // Without its own geometry and screen, Qt would put every window on the primary screen.
        setGeometry(screen_->geometry());
        winId();
        windowHandle()->setScreen(screen_);
        windowHandle()->installEventFilter(this);
    }
    platform::WindowShield::prepare(*this);
    shown_.start();
    if (bypassesWindowManager()) {
        setWindowState(Qt::WindowNoState);
        show();
    } else {
        showFullScreen();
    }
    raise();
    if (activate) {
        activateWindow();
    }
    platform::WindowShield::keepAbove(*this);
}

bool OverlayWindow::covers() const {
    if (!isVisible() || isMinimized() || screen_.isNull()) {
        return false;
    }
    const QWindow* handle = windowHandle();
    // The window system gets a moment to map a window before it counts as missing.
    constexpr qint64 mappingMs = 1500;
    if (handle == nullptr ||
        (!handle->isExposed() && shown_.isValid() && shown_.elapsed() > mappingMs)) {
        return false;
    }
    return geometry() == screen_->geometry() && handle->screen() == screen_;
}

void OverlayWindow::restore(bool activate) {
    restoring_ = true;
    // Hidden first, so that showing maps the window again even where Qt still thinks it is up.
    hide();
    setWindowState(Qt::WindowNoState);
    showOnScreen(activate);
    restoring_ = false;
}

void OverlayWindow::bypassWindowManager() {
    // Takes effect when the window is next shown.
    setWindowFlag(Qt::X11BypassWindowManagerHint);
}

bool OverlayWindow::bypassesWindowManager() const {
    return windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void OverlayWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4): only Vesperlock removes an overlay.
    event->ignore();
    emit displaced();
}

void OverlayWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !restoring_) {
        emit displaced();
    }
}

void OverlayWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!restoring_ && isVisible() && screen_ && geometry() != screen_->geometry()) {
        emit displaced();
    }
}

void OverlayWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, not from Vesperlock.
    if (event->spontaneous() && !restoring_) {
        emit displaced();
    }
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        !windowHandle()->isExposed() && isVisible() && !restoring_) {
        emit displaced();
    }
    return QWidget::eventFilter(watched, event);
}

bool OverlayWindow::isQuitKey(const QKeyEvent& event) {
    return platform::QuitKey::matches(event);
}

void OverlayWindow::keyPressEvent(QKeyEvent* event) {
    // The code field passes the quit keys on to its window; a QShortcut would not fire while the
    // window is inactive.
    if (isQuitKey(*event)) {
        event->accept();
        emit quitRequested();
        return;
    }
    // Only a key sent to the window itself: one that a child let through was already typed.
    if (focusWidget() == nullptr || focusWidget() == this) {
        event->ignore();
        emit keyTyped(event);
        if (event->isAccepted()) {
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesperlock
