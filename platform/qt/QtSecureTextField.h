#pragma once

#include "platform/SecureTextField.h"
#include "platform/qt/QtTextView.h"
#include "platform/qt/QtViewBase.h"

#include <memory>

namespace vesperlock::platform::qt {

class CodeLineEdit;

// A masked field: a QLineEdit in password mode. It is its own field editor: while it holds its
// window's focus, currentEditor() is the field itself.
class QtSecureTextField : public QtViewBase<platform::SecureTextField> {
public:
    QtSecureTextField();
    ~QtSecureTextField() override;

    std::string stringValue() const override;
    void setStringValue(std::string value) override;
    void setFont(const platform::Font& font) override;
    void setTextColor(const platform::Color& color) override;
    void setAlignment(TextAlignment alignment) override;
    void setBackgroundColor(const platform::Color& color) override;
    void setBezeled(bool bezeled) override;
    void setEditable(bool editable) override;
    void setPlaceholderString(std::string placeholder) override;
    void setDelegate(TextFieldDelegate* delegate) override;
    void setFocusRingType(int focusRingType) override;
    Responder* currentEditor() const override;

private:
    CodeLineEdit* lineEdit() const;
    bool offer(EditCommand command);

    TextFieldDelegate* delegate_ = nullptr;
    std::unique_ptr<QtTextView> editor_;
};

} // namespace vesperlock::platform::qt
