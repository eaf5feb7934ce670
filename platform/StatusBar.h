#pragma once

#include "platform/Image.h"
#include "platform/Interface.h"
#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/StatusItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesperlock::platform {

// The system status bar (menu bar or tray) and the menus shown from it.
class StatusBar : public Interface {
public:
    // Item length meaning "as wide as its content".
    static constexpr double variableLength = -1;

    // A new item in the status bar, shown for as long as the returned object lives.
    virtual std::unique_ptr<StatusItem> makeStatusItem(double length) = 0;
    // The named system symbol image, or none when the platform has no such symbol.
    virtual std::optional<Image> systemSymbolImage(const std::string& symbolName,
                                                   const std::string& accessibilityDescription) = 0;
    // An empty menu.
    virtual std::unique_ptr<Menu> makeMenu() = 0;
    // A menu item that runs `action` on the main thread when chosen.
    virtual std::unique_ptr<MenuItem> makeMenuItem(std::string title, std::function<void()> action,
                                                   std::string keyEquivalent) = 0;
};

} // namespace vesperlock::platform
