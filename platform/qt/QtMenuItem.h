#pragma once

#include "platform/MenuItem.h"

#include <QAction>

#include <functional>
#include <string>

namespace vesperlock::platform::qt {

// A QAction; its key equivalent becomes a Ctrl shortcut shown in the menu.
class QtMenuItem : public platform::MenuItem {
public:
    QtMenuItem(std::string title, std::function<void()> action, std::string keyEquivalent);

    std::string title() const override;
    void setTitle(std::string title) override;
    std::string keyEquivalent() const override { return keyEquivalent_; }

    QAction& action() { return action_; }

private:
    QAction action_;
    std::string keyEquivalent_;
};

} // namespace vesperlock::platform::qt
