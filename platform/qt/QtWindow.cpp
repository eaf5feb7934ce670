/*
 * Wraps a WindowWidget as a platform window and reports creation, destruction, activation and
 * becoming key to QtWindowSystem. Level, collection behaviour and frame_ are only stored until
 * showOnLevel, which makeKeyAndOrderFront and orderFrontRegardless call. At that point, a window
 * at or above the system's shielding level gets frameless stay-on-top flags, its screen and its
 * X11 state before going full screen, while any other window is simply shown. Focus is mapped to
 * responders through the node tag on focused widgets.
 */
#include "platform/qt/QtWindow.h"

#include "platform/qt/QtStyle.h"
#include "platform/qt/QtViewNode.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/WindowWidget.h"
#include "platform/qt/X11WindowState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vesperlock::platform::qt {

namespace {
Qt::WindowFlags flagsFor(std::uint64_t styleMask) {
    if (!(styleMask & WindowStyleMask::Titled)) {
        return Qt::Window | Qt::FramelessWindowHint;
    }
    // A title bar, a close button when closable, and nothing else: no minimise or maximise.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (styleMask & WindowStyleMask::Closable) {
        flags |= Qt::WindowCloseButtonHint;
    }
    return flags;
}

QRect toQRect(const platform::Rect& r) {
    return QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                 static_cast<int>(r.height));
}
} // namespace

QtWindow::QtWindow(QtWindowSystem& system, const platform::Rect& contentRect,
                   std::uint64_t styleMask, platform::WindowHooks* hooks)
    : system_(system), hooks_(hooks), styleMask_(styleMask), frame_(contentRect),
      widget_(new WindowWidget(this, flagsFor(styleMask))) {
    widget_->setGeometry(toQRect(contentRect));
    if (styleMask & WindowStyleMask::Titled) {
        // Not resizable: a titled window keeps the size it was made with.
        widget_->setFixedSize(widget_->size());
    }
    // A window whose hooks refuse key status is shown without taking activation; a window without
    // hooks activates normally.
    if (hooks_ && !hooks_->canBecomeKey()) {
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    system_.windowCreated(*this);
}

QtWindow::~QtWindow() {
    // The window unregisters first, then releases the content view so its widget is scheduled for
    // deletion before the window widget is hidden and scheduled in turn.
    system_.windowDestroyed(*this);
    content_.reset();
    if (widget_) {
        widget_->release();
        widget_->hide();
        widget_->deleteLater();
    }
}

bool QtWindow::isShielding() const {
    // The level is compared against the window system's threshold, so a level equal to it already
    // counts as shielding.
    return level_ >= system_.shieldingWindowLevel();
}

void QtWindow::setLevel(std::int64_t level) {
    // The level is only stored; it takes effect at the next showOnLevel.
    level_ = level;
}

void QtWindow::setBackgroundColor(const platform::Color& color) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QtStyle::toQColor(color));
    widget_->setPalette(palette);
}

void QtWindow::setIgnoresMouseEvents(bool ignores) {
    widget_->setWindowFlag(Qt::WindowTransparentForInput, ignores);
}

void QtWindow::setCollectionBehavior(std::uint64_t behavior) {
    collectionBehavior_ = behavior;
}

void QtWindow::setFrame(const platform::Rect& frame, bool display) {
    frame_ = frame;
    const QRect geometry = toQRect(frame);
    // A titled window's fixed size is moved to the new size first, because setGeometry could not
    // otherwise resize it.
    if (styleMask_ & WindowStyleMask::Titled) {
        widget_->setFixedSize(geometry.size());
    }
    widget_->setGeometry(geometry);
    if (display) {
        widget_->update();
    }
}

platform::Rect QtWindow::frame() const {
    // This is read back from the widget, whereas frame_ keeps the last frame requested and is what
    // showOnLevel applies.
    const QRect g = widget_->geometry();
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

void QtWindow::setContentView(std::unique_ptr<platform::View> view) {
    // Replacing the content destroys the previous view.
    content_ = std::move(view);
    if (QtViewNode* node = QtViewNode::of(content_.get()); node && node->widget()) {
        node->widget()->setParent(widget_);
        node->widget()->show();
        fillWithContent();
    }
}

platform::View* QtWindow::contentView() const {
    return content_.get();
}

void QtWindow::fillWithContent() {
    if (QtViewNode* node = QtViewNode::of(content_.get()); node && node->widget()) {
        node->widget()->setGeometry(widget_->rect());
    }
}

void QtWindow::setTitle(std::string title) {
    widget_->setWindowTitle(QString::fromStdString(title));
}

void QtWindow::center() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the window stays where it is.
    if (!screen) {
        return;
    }
    QRect g = widget_->geometry();
    g.moveCenter(screen->availableGeometry().center());
    widget_->move(g.topLeft());
    // frame_ follows the move so that a later showOnLevel keeps the centred position.
    frame_ = {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

void QtWindow::showOnLevel() {
    if (!isShielding()) {
        widget_->show();
        return;
    }
    // The shielding level: frameless and above every ordinary window, over the whole screen
    // whose frame the window has (without setScreen Qt would put every window on the primary).
    const Qt::WindowFlags flags =
        widget_->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (widget_->windowFlags() != flags) {
        // Changing the flags re-creates the native window: only before it is first shown.
        widget_->setWindowFlags(flags);
    }
    const QRect geometry = toQRect(frame_);
    widget_->setGeometry(geometry);
    // Forces the native window to exist so that windowHandle is non-null for setScreen.
    widget_->winId();
    QScreen* screen = QGuiApplication::screenAt(geometry.center());
    // A screen whose geometry equals the frame exactly overrides the one under the frame's centre;
    // the last such match wins.
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->geometry() == geometry) {
            screen = candidate;
        }
    }
    if (screen && widget_->windowHandle()) {
        widget_->windowHandle()->setScreen(screen);
    }
    // Collection behaviour on X11: "can join all spaces" is sticky on every desktop; "ignores
    // cycle" (left out of window cycling) is no taskbar or pager entry. Stationary and
    // full-screen auxiliary have no X11 counterpart.
    X11WindowState::setUnmappedState(*widget_,
                                     collectionBehavior_ & CollectionBehavior::CanJoinAllSpaces,
                                     collectionBehavior_ & CollectionBehavior::IgnoresCycle);
    // The X11 state above is set before this call maps the window.
    widget_->showFullScreen();
}

void QtWindow::makeKeyAndOrderFront() {
    // The attribute is recomputed on each call, since orderFrontRegardless sets it
    // unconditionally.
    widget_->setAttribute(Qt::WA_ShowWithoutActivating,
                          hooks_ != nullptr && !hooks_->canBecomeKey());
    showOnLevel();
    widget_->raise();
    widget_->activateWindow();
    system_.windowMadeKey(*this);
}

void QtWindow::orderFrontRegardless() {
    // Mapped without taking the focus (a zero user time tells the window manager so).
    widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    showOnLevel();
    widget_->raise();
}

void QtWindow::orderOut() {
    widget_->hide();
}

bool QtWindow::isVisible() const {
    return widget_ && widget_->isVisible();
}

platform::Responder* QtWindow::firstResponder() const {
    // Only a focus widget that belongs to a node maps to a view; no focus widget, or one with no
    // node, yields the window's own responder.
    if (QtViewNode* node = QtViewNode::ofWidget(widget_->focusWidget())) {
        return &node->view();
    }
    return const_cast<WindowResponder*>(&windowResponder_);
}

bool QtWindow::makeFirstResponder(platform::Responder* responder) {
    // Null or the window's own responder clears the focus and always succeeds.
    if (responder == nullptr || responder == &windowResponder_) {
        if (QWidget* focus = widget_->focusWidget()) {
            focus->clearFocus();
        }
        return true;
    }
    auto* view = dynamic_cast<platform::View*>(responder);
    QtViewNode* node = QtViewNode::of(view);
    // Refused for responders that are not views, views in another window and widgets that take no
    // focus.
    if (!node || !node->widget() || node->widget()->window() != widget_ ||
        node->widget()->focusPolicy() == Qt::NoFocus) {
        return false;
    }
    node->widget()->setFocus(Qt::OtherFocusReason);
    return true;
}

bool QtWindow::offerKeyEquivalent(const platform::KeyEvent& event) {
    // Without hooks, no key equivalent is handled.
    return hooks_ && hooks_->performKeyEquivalent(event);
}

void QtWindow::activated() {
    system_.windowActivated(*this);
}

void QtWindow::bringToFront() {
    if (!isVisible()) {
        return;
    }
    widget_->raise();
    widget_->activateWindow();
    if (QWidget* focus = widget_->focusWidget()) {
        // Sets the focus again, with an activation reason, on the widget that holds it.
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace vesperlock::platform::qt
