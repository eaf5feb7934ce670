#pragma once

#include "platform/Responder.h"
#include "platform/TextField.h"
#include "platform/TextFieldDelegate.h"

#include <string>

namespace vesperlock::platform {

// An editable field whose typed characters are masked.
class SecureTextField : public TextField {
public:
    virtual void setPlaceholderString(std::string placeholder) = 0;
    // Receives the field's editing commands. Not owned; null removes it.
    virtual void setDelegate(TextFieldDelegate* delegate) = 0;
    // 1: no focus ring.
    virtual void setFocusRingType(int focusRingType) = 0;
    // The field editor while the field is being edited, otherwise null.
    virtual Responder* currentEditor() const = 0;
};

} // namespace vesperlock::platform
