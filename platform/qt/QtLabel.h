#pragma once

#include "platform/TextField.h"
#include "platform/qt/QtViewBase.h"

class QLabel;

namespace vesperlock::platform::qt {

// A static label: a QLabel, not selectable, one line.
class QtLabel : public QtViewBase<platform::TextField> {
public:
    explicit QtLabel(const std::string& text);

    std::string stringValue() const override;
    void setStringValue(std::string value) override;
    void setFont(const platform::Font& font) override;
    void setTextColor(const platform::Color& color) override;
    void setAlignment(TextAlignment alignment) override;
    void setBackgroundColor(const platform::Color& color) override;
    void setBezeled(bool bezeled) override;
    // A QLabel never takes typing; an editable label has no use in this application.
    void setEditable(bool) override {}

private:
    QLabel* label() const;
};

} // namespace vesperlock::platform::qt
