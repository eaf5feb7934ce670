/*
 * Plays a user through a Form. Each action checks the row as last rendered (index, kind and, for
 * buttons, enabled with a title), calls the form, then re-reads every row. Lookups by label or
 * button title scan the rendered rows and hand the first match to the index-based actions, so
 * checks never see rows the form has not yet rendered.
 */
#include "platform/fake/FakeFormHost.h"

namespace vesperlock::platform::fake {

FakeFormHost::FakeFormHost(Form& form) : FakeViewBase("FormHost", Rect{}), form_(form) {
    // Rendering at creation lets lookups work before any interaction; renderCount starts at 1.
    render();
}

void FakeFormHost::render() {
    rendered_ = form_.rows();
    ++renders_;
}

const FormRow* FakeFormHost::row(std::size_t index, FormRowKind kind) const {
    // An index past the end or a row of another kind gives null; every action uses this as its
    // guard.
    if (index >= rendered_.size() || rendered_[index].kind != kind) {
        return nullptr;
    }
    return &rendered_[index];
}

std::optional<std::size_t> FakeFormHost::rowIndex(std::string_view text,
                                                  std::optional<FormRowKind> kind) const {
    for (std::size_t i = 0; i < rendered_.size(); ++i) {
        // Without a kind, any row with that text matches, labels included.
        if (rendered_[i].text == text && (!kind || rendered_[i].kind == *kind)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, FormButton>>
FakeFormHost::button(std::string_view title) const {
    for (std::size_t i = 0; i < rendered_.size(); ++i) {
        const FormRow& candidate = rendered_[i];
        if (candidate.kind != FormRowKind::ButtonRow) {
            continue;
        }
        if (candidate.leadingButton == title) {
            // Leading is checked before trailing, so a row whose two buttons share a title yields
            // Leading.
            return std::pair{i, FormButton::Leading};
        }
        if (candidate.trailingButton == title) {
            return std::pair{i, FormButton::Trailing};
        }
    }
    return std::nullopt;
}

bool FakeFormHost::setText(std::size_t index, std::string text) {
    // Text and secure rows both take text; any other kind refuses and the form is not called.
    if (row(index, FormRowKind::TextField) == nullptr &&
        row(index, FormRowKind::SecureField) == nullptr) {
        return false;
    }
    form_.setText(index, std::move(text));
    render();
    return true;
}

bool FakeFormHost::setText(std::string_view label, std::string text) {
    for (std::size_t i = 0; i < rendered_.size(); ++i) {
        const FormRow& candidate = rendered_[i];
        // Only field rows match here, so an earlier label row with the same text is passed over.
        if (candidate.text == label && (candidate.kind == FormRowKind::TextField ||
                                        candidate.kind == FormRowKind::SecureField)) {
            return setText(i, std::move(text));
        }
    }
    return false;
}

bool FakeFormHost::step(std::size_t index, int direction) {
    if (row(index, FormRowKind::Stepper) == nullptr) {
        return false;
    }
    form_.step(index, direction);
    render();
    return true;
}

bool FakeFormHost::setOn(std::size_t index, bool on) {
    if (row(index, FormRowKind::Toggle) == nullptr) {
        return false;
    }
    form_.setOn(index, on);
    render();
    return true;
}

bool FakeFormHost::press(std::size_t index, FormButton which) {
    const FormRow* buttons = row(index, FormRowKind::ButtonRow);
    if (buttons == nullptr) {
        return false;
    }
    bool enabled =
        which == FormButton::Leading ? buttons->leadingEnabled : buttons->trailingEnabled;
    const std::string& title =
        which == FormButton::Leading ? buttons->leadingButton : buttons->trailingButton;
    // An empty title counts as no button, so pressing it fails even when flagged enabled.
    if (!enabled || title.empty()) {
        return false;
    }
    form_.press(index, which);
    render();
    return true;
}

bool FakeFormHost::press(std::string_view buttonTitle) {
    auto found = button(buttonTitle);
    // Only the first button with this title is tried; if it is disabled, a later one with the same
    // title is not.
    return found && press(found->first, found->second);
}

} // namespace vesperlock::platform::fake
