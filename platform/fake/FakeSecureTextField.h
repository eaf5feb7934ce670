#pragma once

#include "platform/EditCommand.h"
#include "platform/SecureTextField.h"
#include "platform/fake/FakeTextFieldBase.h"
#include "platform/fake/FakeTextView.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vesperlock::platform::fake {

// A masked field that can be typed into. As in the real toolkit, the field is being edited
// exactly while its field editor (a text view of its own) is its window's first responder:
// currentEditor() is that editor then, null otherwise. Making the field first responder starts
// editing, so the window's first responder becomes the editor, not the field.
class FakeSecureTextField final : public FakeTextFieldBase<SecureTextField> {
public:
    FakeSecureTextField() : FakeTextFieldBase("SecureTextField", "", false) {}

    void setPlaceholderString(std::string placeholder) override;
    void setDelegate(TextFieldDelegate* delegate) override;
    void setFocusRingType(int focusRingType) override;
    Responder* currentEditor() const override;

    const std::optional<std::string>& placeholder() const { return placeholder_; }
    TextFieldDelegate* delegate() const { return delegate_; }
    const std::optional<int>& focusRingType() const { return focusRingType_; }

    // The user clicks into the field: it becomes its window's first responder (its editor does).
    // false when the field is in no window.
    bool beginEditing();
    // The user types `text` at the end: editing begins first if needed. false when the field is
    // in no window (nothing is typed then).
    bool type(std::string_view text);
    // The field editor issues `command` (Return is InsertNewline): editing begins first if needed,
    // the delegate sees it first, and only when the delegate returns false (or there is none) the
    // editor performs the standard action of a one-line field: DeleteBackward removes the last
    // character, InsertTab and InsertBacktab end editing (focus leaves the field), every other
    // command (a newline among them) changes nothing. Returns what the delegate returned (false
    // without a delegate), or nullopt when the field is in no window.
    std::optional<bool> sendCommand(EditCommand command);
    // The standard actions the editor performed, in order.
    const std::vector<EditCommand>& standardActions() const { return standardActions_; }

    Responder* responderWhenFocused() override;
    const Responder* fieldEditor() const override { return editor_.get(); }

private:
    std::optional<std::string> placeholder_;
    TextFieldDelegate* delegate_ = nullptr;
    std::optional<int> focusRingType_;
    std::unique_ptr<FakeTextView> editor_;
    std::vector<EditCommand> standardActions_;
};

} // namespace vesperlock::platform::fake
