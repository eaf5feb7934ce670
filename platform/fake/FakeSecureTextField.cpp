/*
 * Setters store their value and record the call. Editing runs through a FakeTextView that is made
 * on first focus and serves as the field editor. beginEditing() focuses the field through its
 * window unless the editor already holds focus. type() and sendCommand() both start with it, so
 * every input path needs the field to be in a window.
 */
#include "platform/fake/FakeSecureTextField.h"

#include "platform/fake/FakeWindow.h"

namespace vesperlock::platform::fake {

void FakeSecureTextField::setPlaceholderString(std::string placeholder) {
    // Recorded before the move, while placeholder still holds the text.
    record("setPlaceholderString('" + placeholder + "')");
    placeholder_ = std::move(placeholder);
}

void FakeSecureTextField::setDelegate(TextFieldDelegate* delegate) {
    delegate_ = delegate;
    record(delegate != nullptr ? "setDelegate(object)" : "setDelegate(null)");
}

void FakeSecureTextField::setFocusRingType(int focusRingType) {
    focusRingType_ = focusRingType;
    record("setFocusRingType(" + std::to_string(focusRingType) + ")");
}

Responder* FakeSecureTextField::currentEditor() const {
    FakeWindow* window = fakeWindow();
    // The field counts as edited only while its editor is the window's first responder. When focus
    // moves elsewhere, editor_ is kept but this returns null.
    if (window == nullptr || editor_ == nullptr || window->firstResponder() != editor_.get()) {
        return nullptr;
    }
    return editor_.get();
}

Responder* FakeSecureTextField::responderWhenFocused() {
    if (editor_ == nullptr) {
        editor_ = std::make_unique<FakeTextView>();
        // Made once and kept, so the editor stays the same object across focus changes.
        adoptUnlisted(*editor_);
    }
    return editor_.get();
}

bool FakeSecureTextField::beginEditing() {
    FakeWindow* window = fakeWindow();
    if (window == nullptr) {
        return false;
    }
    if (currentEditor() == nullptr) {
        window->focus(this);
    }
    return true;
}

bool FakeSecureTextField::type(std::string_view text) {
    if (!beginEditing()) {
        return false;
    }
    text_ += text;
    return true;
}

std::optional<bool> FakeSecureTextField::sendCommand(EditCommand command) {
    if (!beginEditing()) {
        return std::nullopt;
    }
    // A delegate that handles the command may destroy the field (an unlock removes the overlay),
    // so nothing of it is touched after that.
    if (delegate_ != nullptr && delegate_->control(*this, *editor_, command)) {
        return true;
    }
    standardActions_.push_back(command);
    switch (command) {
    case EditCommand::DeleteBackward:
        // Drop the last UTF-8 character, continuation bytes included.
        while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80) {
            text_.pop_back();
        }
        // After the loop this pops the lead byte. For example, "aé" is bytes 61 C3 A9: the loop
        // drops A9, this pops C3, and "a" is left.
        if (!text_.empty()) {
            text_.pop_back();
        }
        break;
    case EditCommand::InsertTab:
    case EditCommand::InsertBacktab:
        // Focusing null hands first responder back to the window itself, which ends editing.
        if (FakeWindow* window = fakeWindow()) {
            window->focus(nullptr);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace vesperlock::platform::fake
