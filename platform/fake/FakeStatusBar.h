#pragma once

#include "platform/StatusBar.h"
#include "platform/fake/FakeStatusItem.h"

#include <memory>
#include <set>
#include <vector>

namespace vesperlock::platform::fake {

// The status bar: the live status items in creation order. Every symbol image exists unless it
// was declared missing. The status bar must outlive the items it made.
class FakeStatusBar final : public StatusBar {
public:
    FakeStatusBar() = default;
    ~FakeStatusBar() override;

    std::unique_ptr<StatusItem> makeStatusItem(double length) override;
    std::optional<Image> systemSymbolImage(const std::string& symbolName,
                                           const std::string& accessibilityDescription) override;
    std::unique_ptr<Menu> makeMenu() override { return std::make_unique<FakeMenu>(); }
    std::unique_ptr<MenuItem> makeMenuItem(std::string title, std::function<void()> action,
                                           std::string keyEquivalent) override;

    // Items made from now on have (or lack) a button.
    void setItemsHaveButton(bool hasButton) { itemsHaveButton_ = hasButton; }
    // systemSymbolImage() answers none for this name.
    void setSymbolMissing(const std::string& symbolName) { missingSymbols_.insert(symbolName); }

    const std::vector<FakeStatusItem*>& items() const { return items_; }
    // The first live item, or null.
    FakeStatusItem* item() const { return items_.empty() ? nullptr : items_.front(); }
    // The first live item's menu, or null.
    FakeMenu* menu() const;
    // The symbol names asked for, in order.
    const std::vector<std::string>& symbolRequests() const { return symbolRequests_; }

private:
    // Shared with the items so that an item outliving the bar does not reach back into it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool itemsHaveButton_ = true;
    std::set<std::string> missingSymbols_;
    std::vector<FakeStatusItem*> items_;
    std::vector<std::string> symbolRequests_;
};

} // namespace vesperlock::platform::fake
