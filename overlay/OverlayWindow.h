#pragma once

#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/WindowHooks.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <memory>

namespace vesperlock {

// A borderless window over one screen that can take typing and always lets the primary
// modifier plus Q quit the application.
class OverlayWindow : public platform::WindowHooks {
public:
    // Creates the platform window with this object as its hooks.
    OverlayWindow(platform::WindowSystem& windowSystem, platform::Application& application,
                  const platform::Rect& contentRect, std::uint64_t styleMask, std::uint64_t backing,
                  bool defer);

    platform::Window& window() { return *window_; }
    const platform::Window& window() const { return *window_; }

    bool canBecomeKey() const override;
    bool canBecomeMain() const override;
    bool performKeyEquivalent(const platform::KeyEvent& event) override;

private:
    platform::Application& application_;
    std::unique_ptr<platform::Window> window_;
};

} // namespace vesperlock
