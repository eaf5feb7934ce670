#pragma once

#include "platform/MenuItem.h"

#include <functional>
#include <string>
#include <vector>

namespace vesperlock::platform::fake {

// A menu item that remembers every title it was given; choose() runs its action as a click would.
class FakeMenuItem final : public MenuItem {
public:
    FakeMenuItem(std::string title, std::function<void()> action, std::string keyEquivalent)
        : titles_{std::move(title)}, action_(std::move(action)),
          keyEquivalent_(std::move(keyEquivalent)) {}

    std::string title() const override { return titles_.back(); }
    void setTitle(std::string title) override { titles_.push_back(std::move(title)); }
    std::string keyEquivalent() const override { return keyEquivalent_; }

    // Runs the action on the calling (main) thread, as choosing the item does.
    void choose();
    // The creation title first, then every setTitle() argument.
    const std::vector<std::string>& titleHistory() const { return titles_; }
    int chosenCount() const { return chosen_; }

private:
    std::vector<std::string> titles_;
    std::function<void()> action_;
    std::string keyEquivalent_;
    int chosen_ = 0;
};

} // namespace vesperlock::platform::fake
