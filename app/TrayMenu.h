#pragma once

#include <QMenu>

namespace vesperlock {

// The tray icon's menu, in which an item's Ctrl shortcut chooses the item while the menu is open
// (an open menu grabs the keyboard, so Qt's shortcut handling never sees the key).
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace vesperlock
