#pragma once

#include "platform/Menu.h"
#include "platform/fake/FakeMenuItem.h"

#include <string_view>

namespace vesperlock::platform::fake {

// A menu that owns its items in the order added.
class FakeMenu final : public Menu {
public:
    void addItem(std::unique_ptr<MenuItem> item) override { items_.push_back(std::move(item)); }
    std::vector<MenuItem*> items() const override;

    // The item at `index`, or the first whose title is `title`; null when there is none.
    FakeMenuItem* item(std::size_t index) const;
    FakeMenuItem* item(std::string_view title) const;
    // The item whose key equivalent is `key`, as pressing the primary modifier with it while the
    // menu is open finds it; null when there is none.
    FakeMenuItem* itemForKeyEquivalent(std::string_view key) const;
    std::vector<std::string> titles() const;

private:
    std::vector<std::unique_ptr<MenuItem>> items_;
};

} // namespace vesperlock::platform::fake
