#pragma once

#include "platform/Image.h"
#include "platform/Interface.h"
#include "platform/Menu.h"

#include <memory>

namespace vesperlock::platform {

// The application's item in the menu bar or system tray.
class StatusItem : public Interface {
public:
    // Whether the item has a button that can carry an image.
    virtual bool hasButton() const = 0;
    // Shows `image` on the item's button.
    virtual void setButtonImage(const Image& image) = 0;
    // Attaches the menu that clicking the item opens; the item owns it.
    virtual void setMenu(std::unique_ptr<Menu> menu) = 0;
    // The attached menu, or null.
    virtual Menu* menu() const = 0;
};

} // namespace vesperlock::platform
