/*
 * Keeps a QMenu and the items that own its actions side by side. Each added QtMenuItem's QAction
 * goes into the menu, and every item, of any type, is kept alive in items_ in the order added.
 */
#include "platform/qt/QtMenu.h"

#include "platform/qt/QtMenuItem.h"

namespace vesperlock::platform::qt {

QtMenu::QtMenu() = default;

QtMenu::~QtMenu() {
    // The menu is emptied before the items are destroyed, so it no longer refers to the QActions
    // they own.
    menu_.clear();
    items_.clear();
}

void QtMenu::addItem(std::unique_ptr<platform::MenuItem> item) {
    // Items of another MenuItem type are still stored and returned by items(), but they never
    // appear in the menu.
    if (auto* qtItem = dynamic_cast<QtMenuItem*>(item.get())) {
        menu_.addAction(&qtItem->action());
    }
    items_.push_back(std::move(item));
}

std::vector<platform::MenuItem*> QtMenu::items() const {
    std::vector<platform::MenuItem*> result;
    for (const auto& item : items_) {
        result.push_back(item.get());
    }
    return result;
}

} // namespace vesperlock::platform::qt
