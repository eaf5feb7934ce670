#pragma once

#include "platform/StatusItem.h"

#include <QSystemTrayIcon>

#include <memory>

namespace vesperlock::platform::qt {

// A system tray icon. Without a tray the icon waits, and Qt docks it when a tray appears.
class QtStatusItem : public platform::StatusItem {
public:
    QtStatusItem();
    ~QtStatusItem() override;

    bool hasButton() const override { return true; }
    void setButtonImage(const platform::Image& image) override;
    void setMenu(std::unique_ptr<platform::Menu> menu) override;
    platform::Menu* menu() const override { return menu_.get(); }

    // The Vesperlock icon: the SVG resource, or a drawn moon where no SVG plugin is installed.
    static QIcon vesperlockIcon();

private:
    std::unique_ptr<platform::Menu> menu_;
    QSystemTrayIcon tray_;
};

} // namespace vesperlock::platform::qt
