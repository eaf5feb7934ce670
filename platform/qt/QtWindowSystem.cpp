#include "platform/qt/QtWindowSystem.h"

#include "platform/qt/QtFormHost.h"
#include "platform/qt/QtLabel.h"
#include "platform/qt/QtOpenPanel.h"
#include "platform/qt/QtSecureTextField.h"
#include "platform/qt/QtStackView.h"
#include "platform/qt/QtTextView.h"
#include "platform/qt/QtView.h"
#include "platform/qt/QtViewNode.h"
#include "platform/qt/QtVisualEffectView.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vesperlock::platform::qt {

namespace {
// How long after losing the activation the shielding window takes it back: late enough that the
// window manager has finished handing the focus to the other window.
constexpr int refocusDelayMs = 100;
constexpr int retryDelayMs = 500;
} // namespace

QtWindowSystem::QtWindowSystem() {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &context_,
                     [this](Qt::ApplicationState state) { applicationStateChanged(state); });
}

QtWindowSystem::~QtWindowSystem() = default;

std::vector<platform::Screen> QtWindowSystem::screens() const {
    std::vector<platform::Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&result](const QScreen* screen) {
        const QRect g = screen->geometry();
        result.push_back({{double(g.x()), double(g.y()), double(g.width()), double(g.height())}});
    };
    if (primary) {
        add(primary);
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            add(screen);
        }
    }
    return result;
}

std::unique_ptr<platform::Window> QtWindowSystem::makeWindow(const platform::Rect& contentRect,
                                                             std::uint64_t styleMask,
                                                             std::uint64_t /*backing*/,
                                                             bool /*defer*/,
                                                             platform::WindowHooks* hooks) {
    // Qt's backing store is always buffered, and the native window is created when first shown.
    return std::make_unique<QtWindow>(*this, contentRect, styleMask, hooks);
}

std::unique_ptr<platform::View> QtWindowSystem::makeView(const platform::Rect& frame) {
    return std::make_unique<QtView>(frame);
}

std::unique_ptr<platform::VisualEffectView>
QtWindowSystem::makeVisualEffectView(const platform::Rect& frame) {
    return std::make_unique<QtVisualEffectView>(frame);
}

std::unique_ptr<platform::StackView> QtWindowSystem::makeStackView() {
    return std::make_unique<QtStackView>();
}

std::unique_ptr<platform::TextField> QtWindowSystem::makeLabel(std::string text) {
    return std::make_unique<QtLabel>(text);
}

std::unique_ptr<platform::SecureTextField> QtWindowSystem::makeSecureTextField() {
    return std::make_unique<QtSecureTextField>();
}

std::unique_ptr<platform::TextView> QtWindowSystem::makeTextView() {
    return std::make_unique<QtTextView>();
}

void QtWindowSystem::activateConstraints(
    const std::vector<platform::LayoutConstraint>& constraints) {
    std::vector<QtViewNode*> parents;
    for (const platform::LayoutConstraint& c : constraints) {
        QtViewNode* first = QtViewNode::of(c.first);
        if (!first || !first->widget()) {
            continue;
        }
        if (!c.second) {
            // A constant width or height.
            first->fixSize(c.firstAttribute, c.constant);
            continue;
        }
        QtViewNode* second = QtViewNode::of(c.second);
        const bool centring = (c.firstAttribute == LayoutAttribute::CenterX ||
                               c.firstAttribute == LayoutAttribute::CenterY) &&
                              c.firstAttribute == c.secondAttribute;
        if (!second || !centring) {
            // Only centring on the parent is used; other relations have no mapping here.
            continue;
        }
        // The child follows its parent's centre, whichever way round the constraint is written.
        if (first->widget()->parentWidget() == second->widget()) {
            first->centreOnParent(c.firstAttribute, c.constant);
            parents.push_back(second);
        } else if (second->widget()->parentWidget() == first->widget()) {
            second->centreOnParent(c.firstAttribute, -c.constant);
            parents.push_back(first);
        }
    }
    for (QtViewNode* parent : parents) {
        parent->layoutSubviews();
    }
}

std::unique_ptr<platform::View> QtWindowSystem::makeFormHost(platform::Form& form) {
    return std::make_unique<QtFormHost>(form);
}

std::unique_ptr<platform::OpenPanel> QtWindowSystem::makeOpenPanel() {
    return std::make_unique<QtOpenPanel>();
}

void QtWindowSystem::windowCreated(QtWindow& window) {
    windows_.push_back(&window);
}

void QtWindowSystem::windowDestroyed(QtWindow& window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), &window), windows_.end());
    if (keyShielding_ == &window) {
        keyShielding_ = nullptr;
    }
    if (lastKey_ == &window) {
        lastKey_ = nullptr;
    }
}

bool QtWindowSystem::isLive(const QtWindow* window) const {
    return window && std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void QtWindowSystem::windowMadeKey(QtWindow& window) {
    lastKey_ = &window;
    if (window.isShielding()) {
        keyShielding_ = &window;
    }
}

void QtWindowSystem::windowActivated(QtWindow& window) {
    // Another of the application's windows became active while the screens are shielded: the
    // window manager focused the last overlay mapped, the user clicked a secondary one, or the
    // settings window opened beneath the overlay. Typing belongs in the key overlay, which holds
    // the code field; a window under the shield would take keystrokes nobody sees.
    if (!keyShielding_ || keyShielding_ == &window || !keyShielding_->isVisible()) {
        return;
    }
    QtWindow* key = keyShielding_;
    QTimer::singleShot(0, &context_, [this, key] {
        if (isLive(key)) {
            key->bringToFront();
        }
    });
}

void QtWindowSystem::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive || !keyShielding_ || !keyShielding_->isVisible()) {
        return;
    }
    // Another application took the focus while the screens are shielded: take it back.
    QtWindow* key = keyShielding_;
    QTimer::singleShot(refocusDelayMs, &context_, [this, key] {
        if (!isLive(key) || !key->isVisible() ||
            QGuiApplication::applicationState() == Qt::ApplicationActive) {
            return;
        }
        if (!QApplication::activePopupWidget()) {
            key->bringToFront();
        }
        // The window manager may refuse once; ask again until the focus is back.
        QTimer::singleShot(retryDelayMs, &context_, [this] {
            applicationStateChanged(QGuiApplication::applicationState());
        });
    });
}

void QtWindowSystem::activateFrontWindow() {
    if (isLive(keyShielding_) && keyShielding_->isVisible()) {
        keyShielding_->bringToFront();
    } else if (isLive(lastKey_) && lastKey_->isVisible()) {
        lastKey_->bringToFront();
    }
}

} // namespace vesperlock::platform::qt
