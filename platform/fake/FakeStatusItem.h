#pragma once

#include "platform/StatusItem.h"
#include "platform/fake/FakeMenu.h"

#include <functional>
#include <optional>

namespace vesperlock::platform::fake {

// A status item that records its length, button image and menu.
class FakeStatusItem final : public StatusItem {
public:
    FakeStatusItem(double length, bool hasButton, std::function<void(FakeStatusItem*)> onDestroy)
        : length_(length), hasButton_(hasButton), onDestroy_(std::move(onDestroy)) {}
    ~FakeStatusItem() override;

    bool hasButton() const override { return hasButton_; }
    void setButtonImage(const Image& image) override { buttonImage_ = image; }
    void setMenu(std::unique_ptr<Menu> menu) override { menu_ = std::move(menu); }
    Menu* menu() const override { return menu_.get(); }

    double length() const { return length_; }
    const std::optional<Image>& buttonImage() const { return buttonImage_; }
    // The attached menu if the fake made it, otherwise null.
    FakeMenu* fakeMenu() const { return dynamic_cast<FakeMenu*>(menu_.get()); }

private:
    double length_;
    bool hasButton_;
    std::function<void(FakeStatusItem*)> onDestroy_;
    std::optional<Image> buttonImage_;
    std::unique_ptr<Menu> menu_;
};

} // namespace vesperlock::platform::fake
