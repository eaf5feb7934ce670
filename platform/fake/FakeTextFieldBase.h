/*
 * Each setter stores its value in the TextFieldRecord members and records the call with its
 * arguments. Enum values are recorded as their integers, and colors and numbers go through the
 * shared formatters. The view operations come from FakeViewBase<Base> and the text state from
 * TextFieldRecord.
 */
#pragma once

#include "platform/fake/FakeViewBase.h"
#include "platform/fake/Journal.h"
#include "platform/fake/TextFieldRecord.h"

namespace vesperlock::platform::fake {

// Implements the platform::TextField operations of a fake text field on top of its
// TextFieldRecord; `Base` is TextField or SecureTextField.
template <class Base> class FakeTextFieldBase : public FakeViewBase<Base>, public TextFieldRecord {
public:
    // kind() is reached through this-> because it comes from a dependent base.
    std::string describe() const override { return this->kind() + " '" + text_ + "'"; }

    std::string stringValue() const override { return text_; }
    void setStringValue(std::string value) override {
        // Recorded before the move, so the message holds the new value; textSets_ counts every
        // set, repeats included.
        this->record("setStringValue('" + value + "')");
        text_ = std::move(value);
        ++textSets_;
    }
    void setFont(const Font& font) override {
        font_ = font;
        this->record("setFont(" + Journal::number(font.size) + ", " +
                     std::to_string(static_cast<int>(font.weight)) + ")");
    }
    void setTextColor(const Color& color) override {
        textColor_ = color;
        this->record("setTextColor(" + ViewRecord::describeColor(color) + ")");
    }
    void setAlignment(TextAlignment alignment) override {
        alignment_ = alignment;
        this->record("setAlignment(" + std::to_string(static_cast<int>(alignment)) + ")");
    }
    void setBackgroundColor(const Color& color) override {
        backgroundColor_ = color;
        this->record("setBackgroundColor(" + ViewRecord::describeColor(color) + ")");
    }
    void setBezeled(bool bezeled) override {
        bezeled_ = bezeled;
        this->record(std::string("setBezeled(") + (bezeled ? "true" : "false") + ")");
    }
    void setEditable(bool editable) override {
        editable_ = editable;
        this->record(std::string("setEditable(") + (editable ? "true" : "false") + ")");
    }

protected:
    // label is passed to TextFieldRecord: FakeTextField passes true and FakeSecureTextField passes
    // false.
    FakeTextFieldBase(std::string kind, std::string text, bool label)
        : FakeViewBase<Base>(std::move(kind), Rect{}), TextFieldRecord(std::move(text), label) {}
};

} // namespace vesperlock::platform::fake
