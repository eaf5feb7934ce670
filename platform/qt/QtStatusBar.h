#pragma once

#include "platform/StatusBar.h"

namespace vesperlock::platform::qt {

// The system tray: tray icons, their menus and the one symbol image the application uses.
class QtStatusBar : public platform::StatusBar {
public:
    std::unique_ptr<platform::StatusItem> makeStatusItem(double length) override;
    std::optional<platform::Image>
    systemSymbolImage(const std::string& symbolName,
                      const std::string& accessibilityDescription) override;
    std::unique_ptr<platform::Menu> makeMenu() override;
    std::unique_ptr<platform::MenuItem> makeMenuItem(std::string title,
                                                     std::function<void()> action,
                                                     std::string keyEquivalent) override;
};

} // namespace vesperlock::platform::qt
