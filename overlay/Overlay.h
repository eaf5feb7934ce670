#pragma once

#include "core/SleepConfig.h"
#include "overlay/OverlayWindow.h"
#include "platform/Desktop.h"
#include "platform/Screen.h"
#include "platform/SecureTextField.h"
#include "platform/TextField.h"
#include "platform/TextFieldDelegate.h"

#include <functional>
#include <memory>
#include <vector>

namespace vesperlock {

// The blocking windows on every screen, with the clock, message and code field on the first.
// Shown exactly while windows() is not empty; it never decides by itself when to block.
class Overlay : public platform::TextFieldDelegate {
public:
    Overlay(platform::Desktop& desktop, SleepConfig config);

    // What the overlay shows and checks codes against; the controller replaces it every tick.
    SleepConfig config;
    // Called after a code whose digest matches `config` was entered.
    std::function<void()> onUnlock;

    const std::vector<std::unique_ptr<OverlayWindow>>& windows() const { return windows_; }
    platform::TextField* clockLabel() const { return clockLabel_; }
    platform::TextField* hintLabel() const { return hintLabel_; }
    platform::SecureTextField* field() const { return field_; }

    void show();
    void hide();
    void refreshClock();
    bool control(platform::View& control, platform::TextView& textView,
                 platform::EditCommand command) override;

private:
    std::unique_ptr<OverlayWindow> makeWindow(const platform::Screen& screen, bool primary);
    void addContent(platform::View& backdrop);

    platform::Desktop& desktop_;
    std::vector<std::unique_ptr<OverlayWindow>> windows_;
    platform::TextField* clockLabel_ = nullptr;
    platform::TextField* hintLabel_ = nullptr;
    platform::SecureTextField* field_ = nullptr;
};

} // namespace vesperlock
