#pragma once

#include "platform/WindowSystem.h"
#include "platform/fake/FakeOpenPanel.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/Journal.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vesperlock::platform::fake {

// Screens, windows, views and panels. Keeps the live windows in creation order and the key
// window. Starts with one 1920 by 1080 screen at the origin. It must outlive every window it made.
class FakeWindowSystem final : public WindowSystem {
public:
    // The value of the shielding level the toolkit reports on macOS (INT32_MAX - 19).
    static constexpr std::int64_t defaultShieldingLevel = 2147483628;

    explicit FakeWindowSystem(Journal& journal) : journal_(journal) {}

    std::vector<Screen> screens() const override { return screens_; }
    std::int64_t shieldingWindowLevel() const override { return shieldingLevel_; }
    std::unique_ptr<Window> makeWindow(const Rect& contentRect, std::uint64_t styleMask,
                                       std::uint64_t backing, bool defer,
                                       WindowHooks* hooks) override;
    std::unique_ptr<View> makeView(const Rect& frame) override;
    std::unique_ptr<VisualEffectView> makeVisualEffectView(const Rect& frame) override;
    std::unique_ptr<StackView> makeStackView() override;
    std::unique_ptr<TextField> makeLabel(std::string text) override;
    std::unique_ptr<SecureTextField> makeSecureTextField() override;
    std::unique_ptr<TextView> makeTextView() override;
    // Adds each constraint to its first view's record. A constraint between two views with no
    // common ancestor is refused (as the toolkit refuses it) and listed in constraintErrors().
    void activateConstraints(const std::vector<LayoutConstraint>& constraints) override;
    std::unique_ptr<View> makeFormHost(Form& form) override;
    std::unique_ptr<OpenPanel> makeOpenPanel() override;

    // --- settings a test makes
    void setScreens(std::vector<Screen> screens) { screens_ = std::move(screens); }
    void setShieldingWindowLevel(std::int64_t level) { shieldingLevel_ = level; }
    // Panels made from now on answer OK with this file, or cancel when none.
    void setOpenPanelAnswer(std::optional<std::filesystem::path> answer) {
        openPanelAnswer_ = std::move(answer);
    }

    // --- what happened
    // The live windows, oldest first.
    const std::vector<FakeWindow*>& windows() const { return windows_; }
    int windowsMade() const { return nextWindowId_ - 1; }
    FakeWindow* keyWindow() const { return keyWindow_; }
    // How many activateConstraints() calls, and the refused constraints' descriptions.
    int constraintActivations() const { return constraintActivations_; }
    const std::vector<std::string>& constraintErrors() const { return constraintErrors_; }
    int textViewsMade() const { return textViewsMade_; }
    // One entry per panel made, in order.
    const std::deque<OpenPanelUse>& openPanels() const { return openPanels_; }

    // --- bookkeeping for the windows
    Journal& journal() { return journal_; }
    void setKeyWindow(FakeWindow* window) { keyWindow_ = window; }
    void windowGone(FakeWindow& window);

private:
    Journal& journal_;
    std::vector<Screen> screens_{Screen{Rect{0, 0, 1920, 1080}}};
    std::int64_t shieldingLevel_ = defaultShieldingLevel;
    std::optional<std::filesystem::path> openPanelAnswer_;
    std::vector<FakeWindow*> windows_;
    int nextWindowId_ = 1;
    FakeWindow* keyWindow_ = nullptr;
    int constraintActivations_ = 0;
    std::vector<std::string> constraintErrors_;
    int textViewsMade_ = 0;
    std::deque<OpenPanelUse> openPanels_;
};

} // namespace vesperlock::platform::fake
