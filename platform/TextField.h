#pragma once

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/TextAlignment.h"
#include "platform/View.h"

#include <string>

namespace vesperlock::platform {

// A one-line text control: a static label or an editable field.
class TextField : public View {
public:
    virtual std::string stringValue() const = 0;
    // Replaces the whole text.
    virtual void setStringValue(std::string value) = 0;
    virtual void setFont(const Font& font) = 0;
    virtual void setTextColor(const Color& color) = 0;
    virtual void setAlignment(TextAlignment alignment) = 0;
    virtual void setBackgroundColor(const Color& color) = 0;
    // Whether the field draws a bezel (a sunken border).
    virtual void setBezeled(bool bezeled) = 0;
    virtual void setEditable(bool editable) = 0;
};

} // namespace vesperlock::platform
