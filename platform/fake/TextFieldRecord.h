#pragma once

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/TextAlignment.h"

#include <optional>
#include <string>

namespace vesperlock::platform::fake {

// What a fake text field (label or secure field) records: its text and the last value given to
// each setter (absent when never set). Reach it from a view with dynamic_cast or
// TextFieldRecord::of().
class TextFieldRecord {
public:
    TextFieldRecord(const TextFieldRecord&) = delete;
    TextFieldRecord& operator=(const TextFieldRecord&) = delete;
    virtual ~TextFieldRecord() = default;

    template <class T> static TextFieldRecord* of(const T* view) {
        return dynamic_cast<TextFieldRecord*>(const_cast<T*>(view));
    }

    const std::string& text() const { return text_; }
    // How many times setStringValue() was called.
    int textSets() const { return textSets_; }
    // Made as a static label (not selectable, not editable, no bezel, no background, one line).
    bool madeAsLabel() const { return label_; }
    const std::optional<Font>& font() const { return font_; }
    const std::optional<Color>& textColor() const { return textColor_; }
    const std::optional<TextAlignment>& alignment() const { return alignment_; }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    const std::optional<bool>& bezeled() const { return bezeled_; }
    const std::optional<bool>& editable() const { return editable_; }

protected:
    TextFieldRecord(std::string text, bool label) : text_(std::move(text)), label_(label) {}

    std::string text_;
    int textSets_ = 0;
    bool label_;
    std::optional<Font> font_;
    std::optional<Color> textColor_;
    std::optional<TextAlignment> alignment_;
    std::optional<Color> backgroundColor_;
    std::optional<bool> bezeled_;
    std::optional<bool> editable_;
};

} // namespace vesperlock::platform::fake
