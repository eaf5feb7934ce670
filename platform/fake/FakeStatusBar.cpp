/*
 * Each status item is made with a destruction callback that erases it from items_, so the list
 * holds only live items in creation order. A shared alive flag, cleared in the destructor, stops
 * that callback once the bar is gone. Symbol images and menus are made on request, and every
 * symbol name asked for is recorded.
 */
#include "platform/fake/FakeStatusBar.h"

#include <algorithm>

namespace vesperlock::platform::fake {

FakeStatusBar::~FakeStatusBar() {
    *alive_ = false;
}

std::unique_ptr<StatusItem> FakeStatusBar::makeStatusItem(double length) {
    std::weak_ptr<bool> alive = alive_;
    auto item = std::make_unique<FakeStatusItem>(length, itemsHaveButton_,
                                                 [this, alive](FakeStatusItem* gone) {
                                                     // The destructor clears the flag, and the bar's
                                                     // shared pointer is released after it, so either
                                                     // check keeps the erase away from a destroyed bar.
                                                     if (auto flag = alive.lock(); flag && *flag) {
                                                         std::erase(items_, gone);
                                                     }
                                                 });
    items_.push_back(item.get());
    return item;
}

std::optional<Image> FakeStatusBar::systemSymbolImage(const std::string& symbolName,
                                                      const std::string& accessibilityDescription) {
    symbolRequests_.push_back(symbolName);
    // A missing symbol has already been recorded above before none is answered.
    if (missingSymbols_.contains(symbolName)) {
        return std::nullopt;
    }
    return Image{symbolName, accessibilityDescription};
}

std::unique_ptr<MenuItem> FakeStatusBar::makeMenuItem(std::string title,
                                                      std::function<void()> action,
                                                      std::string keyEquivalent) {
    return std::make_unique<FakeMenuItem>(std::move(title), std::move(action),
                                          std::move(keyEquivalent));
}

FakeMenu* FakeStatusBar::menu() const {
    FakeStatusItem* first = item();
    return first == nullptr ? nullptr : first->fakeMenu();
}

} // namespace vesperlock::platform::fake
