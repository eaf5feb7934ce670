/*
 * Builds the desktop's parts around one journal and one event loop, and plays key presses and menu
 * choices through them.
 */
#include "platform/fake/FakeDesktop.h"

namespace vesperlock::platform::fake {

// Members are built in declaration order, so journal_ and loop_ exist before the parts that take
// them by reference.
FakeDesktop::FakeDesktop()
    : application_(loop_, journal_), console_(journal_), windowSystem_(journal_) {}

bool FakeDesktop::pressKey(const KeyEvent& event) {
    FakeWindow* key = windowSystem_.keyWindow();
    return key != nullptr && key->pressKey(event);
}

bool FakeDesktop::chooseMenuItem(std::string_view title) {
    FakeMenu* menu = statusBar_.menu();
    FakeMenuItem* item = menu != nullptr ? menu->item(title) : nullptr;
    if (item == nullptr) {
        return false;
    }
    item->choose();
    return true;
}

} // namespace vesperlock::platform::fake
