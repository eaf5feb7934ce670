#pragma once

#include "platform/Menu.h"

#include "platform/qt/KeyEquivalentMenu.h"

#include <memory>
#include <vector>

namespace vesperlock::platform::qt {

// A QMenu holding its items' actions in the order added.
class QtMenu : public platform::Menu {
public:
    QtMenu();
    ~QtMenu() override;

    void addItem(std::unique_ptr<platform::MenuItem> item) override;
    std::vector<platform::MenuItem*> items() const override;

    QMenu& menu() { return menu_; }

private:
    KeyEquivalentMenu menu_;
    std::vector<std::unique_ptr<platform::MenuItem>> items_;
};

} // namespace vesperlock::platform::qt
