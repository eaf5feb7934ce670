/*
 * Lookups over the owned item list. items() and titles() copy the list out in insertion order. The
 * index, title and key-equivalent searches return the first match, downcast to FakeMenuItem, or
 * null.
 */
#include "platform/fake/FakeMenu.h"

namespace vesperlock::platform::fake {

std::vector<MenuItem*> FakeMenu::items() const {
    std::vector<MenuItem*> result;
    for (const auto& item : items_) {
        result.push_back(item.get());
    }
    return result;
}

FakeMenuItem* FakeMenu::item(std::size_t index) const {
    // An item that was not made as a FakeMenuItem also yields null here.
    return index < items_.size() ? dynamic_cast<FakeMenuItem*>(items_[index].get()) : nullptr;
}

FakeMenuItem* FakeMenu::item(std::string_view title) const {
    for (const auto& item : items_) {
        if (item->title() == title) {
            return dynamic_cast<FakeMenuItem*>(item.get());
        }
    }
    return nullptr;
}

FakeMenuItem* FakeMenu::itemForKeyEquivalent(std::string_view key) const {
    for (const auto& item : items_) {
        // An empty key matches nothing, not even items that have no key equivalent.
        if (!key.empty() && item->keyEquivalent() == key) {
            return dynamic_cast<FakeMenuItem*>(item.get());
        }
    }
    return nullptr;
}

std::vector<std::string> FakeMenu::titles() const {
    std::vector<std::string> result;
    for (const auto& item : items_) {
        result.push_back(item->title());
    }
    return result;
}

} // namespace vesperlock::platform::fake
