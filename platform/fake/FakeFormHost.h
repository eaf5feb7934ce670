#pragma once

#include "platform/Form.h"
#include "platform/View.h"
#include "platform/fake/FakeViewBase.h"

#include <optional>
#include <string_view>

namespace vesperlock::platform::fake {

// A view that shows a form: a test plays the user through it. After every call into the form it
// reads the rows again, as a real host re-renders.
class FakeFormHost final : public FakeViewBase<View> {
public:
    explicit FakeFormHost(Form& form);

    Form& form() const { return form_; }
    // The rows as last rendered (at creation and after each interaction).
    const std::vector<FormRow>& renderedRows() const { return rendered_; }
    int renderCount() const { return renders_; }

    // The index of the first row of `kind` (any kind when absent) whose text (label) is `text`.
    std::optional<std::size_t> rowIndex(std::string_view text,
                                        std::optional<FormRowKind> kind = std::nullopt) const;
    // The index of the first button row with a button titled `title`, and which button it is.
    std::optional<std::pair<std::size_t, FormButton>> button(std::string_view title) const;

    // The user's actions; each returns false (and does nothing) when the row is missing, of
    // another kind, or (buttons) disabled.
    bool setText(std::size_t row, std::string text);
    bool setText(std::string_view label, std::string text);
    bool step(std::size_t row, int direction);
    bool setOn(std::size_t row, bool on);
    bool press(std::size_t row, FormButton which);
    bool press(std::string_view buttonTitle);

    Responder* responderWhenFocused() override { return this; }

private:
    void render();
    const FormRow* row(std::size_t index, FormRowKind kind) const;

    Form& form_;
    std::vector<FormRow> rendered_;
    int renders_ = 0;
};

} // namespace vesperlock::platform::fake
