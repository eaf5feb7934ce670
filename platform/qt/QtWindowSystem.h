#pragma once

#include "platform/WindowSystem.h"

#include <QObject>

#include <cstdint>
#include <vector>

namespace vesperlock::platform::qt {

class QtWindow;

// Screens, windows and views on Qt Widgets. Also keeps the key shielding window focused: window
// managers give the focus to the last window mapped, and other applications take it.
class QtWindowSystem : public platform::WindowSystem {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;

    // Qt's screens with the primary one first, frames in device-independent pixels.
    std::vector<platform::Screen> screens() const override;
    // The number the design's shielding level has on macOS; any window at or above it is mapped
    // to a full-screen, stay-on-top window (see QtWindow).
    std::int64_t shieldingWindowLevel() const override { return 2147483628; }
    std::unique_ptr<platform::Window> makeWindow(const platform::Rect& contentRect,
                                                 std::uint64_t styleMask, std::uint64_t backing,
                                                 bool defer, platform::WindowHooks* hooks) override;
    std::unique_ptr<platform::View> makeView(const platform::Rect& frame) override;
    std::unique_ptr<platform::VisualEffectView>
    makeVisualEffectView(const platform::Rect& frame) override;
    std::unique_ptr<platform::StackView> makeStackView() override;
    std::unique_ptr<platform::TextField> makeLabel(std::string text) override;
    std::unique_ptr<platform::SecureTextField> makeSecureTextField() override;
    std::unique_ptr<platform::TextView> makeTextView() override;
    void activateConstraints(const std::vector<platform::LayoutConstraint>& constraints) override;
    std::unique_ptr<platform::View> makeFormHost(platform::Form& form) override;
    std::unique_ptr<platform::OpenPanel> makeOpenPanel() override;

    // Called by the windows.
    void windowCreated(QtWindow& window);
    void windowDestroyed(QtWindow& window);
    void windowMadeKey(QtWindow& window);
    void windowActivated(QtWindow& window);

    // Brings the key shielding window, or else the last window made key, to the front.
    void activateFrontWindow();

private:
    bool isLive(const QtWindow* window) const;
    void applicationStateChanged(Qt::ApplicationState state);

    QObject context_;
    std::vector<QtWindow*> windows_;
    QtWindow* keyShielding_ = nullptr;
    QtWindow* lastKey_ = nullptr;
};

} // namespace vesperlock::platform::qt
