#pragma once

#include <cstdint>
#include <string>

namespace vesperlock::platform {

enum class FormRowKind { Text, TextField, SecureField, Stepper, Toggle, ButtonRow };

// Text styles of the host toolkit; Secondary draws the text in the dimmed colour.
enum class FormTextStyle { Body, Headline, Caption, CaptionSecondary };

// One row of a single-column form, as it is now. Only the members of its kind are used.
struct FormRow {
    FormRowKind kind = FormRowKind::Text;
    // Text: the text shown. TextField, SecureField, Stepper, Toggle: the row's label.
    std::string text;
    FormTextStyle style = FormTextStyle::Body;
    // TextField, SecureField: the bound text (a SecureField shows it masked).
    std::string value;
    // Stepper: the bound number, its closed range and its step.
    std::int64_t number = 0;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t step = 1;
    // Toggle: the bound state.
    bool on = false;
    // ButtonRow: a button at the leading edge, a flexible space, a button at the trailing edge.
    std::string leadingButton;
    std::string trailingButton;
    bool leadingEnabled = true;
    bool trailingEnabled = true;
};

} // namespace vesperlock::platform
