#pragma once

#include "platform/FormRow.h"
#include "platform/Interface.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vesperlock::platform {

enum class FormButton { Leading, Trailing };

// A single-column form whose state and actions live with the logic; a form host renders the rows
// with the toolkit's controls and reports every change. After each call into the form the host
// reads rows() again and updates its controls.
class Form : public Interface {
public:
    virtual std::vector<FormRow> rows() const = 0;
    // Inset on every edge, and the fixed width of the inset form (inset included), in points.
    virtual double inset() const = 0;
    virtual double width() const = 0;
    // The user changed the text of a TextField or SecureField row (on every keystroke).
    virtual void setText(std::size_t row, std::string text) = 0;
    // The user pressed a Stepper row's increment (+1) or decrement (-1) button.
    virtual void step(std::size_t row, int direction) = 0;
    // The user switched a Toggle row.
    virtual void setOn(std::size_t row, bool on) = 0;
    // The user pressed an enabled button of a ButtonRow.
    virtual void press(std::size_t row, FormButton button) = 0;
};

} // namespace vesperlock::platform
