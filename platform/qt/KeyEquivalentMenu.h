#pragma once

#include <QMenu>

namespace vesperlock::platform::qt {

// A menu in which an item's Ctrl shortcut chooses the item while the menu is open (a popup menu
// grabs the keyboard, so Qt's shortcut handling never sees the key).
class KeyEquivalentMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vesperlock::platform::qt
