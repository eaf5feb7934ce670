/*
 * Creates the tray-side objects the application asks for: tray status items, Qt menus and menu
 * items, and a symbol image for the one symbol name it accepts.
 */
#include "platform/qt/QtStatusBar.h"

#include "platform/qt/QtMenu.h"
#include "platform/qt/QtMenuItem.h"
#include "platform/qt/QtStatusItem.h"

namespace vesperlock::platform::qt {

std::unique_ptr<platform::StatusItem> QtStatusBar::makeStatusItem(double /*length*/) {
    // A tray icon is always one icon wide.
    return std::make_unique<QtStatusItem>();
}

std::optional<platform::Image>
QtStatusBar::systemSymbolImage(const std::string& symbolName,
                               const std::string& accessibilityDescription) {
    // Any other symbol name yields no image; the accepted name is later turned into the
    // application icon by QtStatusItem::setButtonImage.
    if (symbolName != "moon.zzz.fill") {
        return std::nullopt;
    }
    return platform::Image{symbolName, accessibilityDescription};
}

std::unique_ptr<platform::Menu> QtStatusBar::makeMenu() {
    return std::make_unique<QtMenu>();
}

std::unique_ptr<platform::MenuItem> QtStatusBar::makeMenuItem(std::string title,
                                                              std::function<void()> action,
                                                              std::string keyEquivalent) {
    return std::make_unique<QtMenuItem>(std::move(title), std::move(action),
                                        std::move(keyEquivalent));
}

} // namespace vesperlock::platform::qt
