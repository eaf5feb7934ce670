#include "settings/SettingsView.h"

#include <algorithm>
#include <utility>

namespace vesperlock {

using platform::FormRow;
using platform::FormRowKind;
using platform::FormTextStyle;
using platform::LoginItemStatus;

namespace {

FormRow textRow(std::string text, FormTextStyle style) {
    FormRow row;
    row.kind = FormRowKind::Text;
    row.text = std::move(text);
    row.style = style;
    return row;
}

FormRow fieldRow(FormRowKind kind, std::string label, std::string value) {
    FormRow row;
    row.kind = kind;
    row.text = std::move(label);
    row.value = std::move(value);
    return row;
}

} // namespace

SettingsView::SettingsView(std::function<std::filesystem::path()> configLocation,
                           platform::LoginItemService& loginItems,
                           platform::WindowSystem& windowSystem)
    : configLocation_(std::move(configLocation)), loginItems_(loginItems),
      windowSystem_(windowSystem), config_(SleepConfig::load(configLocation_())),
      login_(loginItems_.status() == LoginItemStatus::Enabled) {}

bool SettingsView::canSave() const {
    return config_.isValid();
}

void SettingsView::stepGrace(int direction) {
    const std::int64_t value = config_.graceMinutes;
    if (direction > 0 && value < graceMaximum) {
        config_.graceMinutes = std::clamp<std::int64_t>(value + 1, graceMinimum, graceMaximum);
    } else if (direction < 0 && value > graceMinimum) {
        config_.graceMinutes = std::clamp<std::int64_t>(value - 1, graceMinimum, graceMaximum);
    }
}

void SettingsView::save() {
    if (!canSave()) {
        return;
    }
    // The digest goes into the edited configuration only once it is on disk, so clearing the
    // field after a failed save still keeps the code in force.
    SleepConfig written = config_;
    if (!passcode_.empty()) {
        written.passcodeSHA256 = SleepConfig::hash(passcode_);
    }
    if (auto error = written.save(configLocation_())) {
        notice_ = std::move(error->description);
        return;
    }
    config_ = std::move(written);
    passcode_.clear();
    notice_ = "Saved";
}

void SettingsView::importConfig() {
    auto panel = windowSystem_.makeOpenPanel();
    if (!panel) {
        return;
    }
    panel->setCanChooseDirectories(false);
    if (panel->runModal() != platform::OpenPanel::responseOK) {
        return;
    }
    if (auto url = panel->url()) {
        config_ = SleepConfig::load(*url);
        notice_ = "Imported. Save to apply.";
    }
}

void SettingsView::setLogin(bool on) {
    if (on == login_) {
        return;
    }
    login_ = on;
    // The user's change, then at most one run for a corrected value: a platform that keeps
    // failing and reporting the opposite state cannot bounce the switch forever.
    for (int run = 0; run < 2; ++run) {
        auto error = login_ ? loginItems_.registerItem() : loginItems_.unregisterItem();
        if (!error) {
            return;
        }
        notice_ = std::move(error->description);
        const bool reported = loginItems_.status() == LoginItemStatus::Enabled;
        if (reported == login_) {
            return;
        }
        login_ = reported;
    }
}

std::vector<FormRow> SettingsView::rows() const {
    std::vector<FormRow> rows;
    rows.reserve(RowCount);
    rows.push_back(textRow("A little friction. A better tomorrow.", FormTextStyle::Headline));
    rows.push_back(fieldRow(FormRowKind::TextField, "Bedtime (HH:mm)", config_.start));
    rows.push_back(fieldRow(FormRowKind::TextField, "Wake time (HH:mm)", config_.end));

    FormRow grace;
    grace.kind = FormRowKind::Stepper;
    grace.text = "Grace: " + std::to_string(config_.graceMinutes) + " minutes";
    grace.number = config_.graceMinutes;
    grace.minimum = graceMinimum;
    grace.maximum = graceMaximum;
    grace.step = 1;
    rows.push_back(std::move(grace));

    rows.push_back(fieldRow(FormRowKind::TextField, "Message", config_.message));
    // The host shows this one masked; the text itself goes nowhere else.
    rows.push_back(
        fieldRow(FormRowKind::SecureField, "New passcode (blank keeps current)", passcode_));

    FormRow login;
    login.kind = FormRowKind::Toggle;
    login.text = "Launch at login";
    login.on = login_;
    rows.push_back(std::move(login));

    FormRow buttons;
    buttons.kind = FormRowKind::ButtonRow;
    buttons.leadingButton = "Import config.json\u2026";
    buttons.trailingButton = "Save";
    buttons.leadingEnabled = true;
    buttons.trailingEnabled = canSave();
    rows.push_back(std::move(buttons));

    rows.push_back(textRow(notice_, FormTextStyle::CaptionSecondary));
    rows.push_back(
        textRow("You can always quit from the menu bar or press \u2318Q.", FormTextStyle::Caption));
    return rows;
}

void SettingsView::setText(std::size_t row, std::string text) {
    switch (row) {
    case BedtimeRow:
        setStart(std::move(text));
        break;
    case WakeTimeRow:
        setEnd(std::move(text));
        break;
    case MessageRow:
        setMessage(std::move(text));
        break;
    case PasscodeRow:
        setPasscode(std::move(text));
        break;
    default:
        break;
    }
}

void SettingsView::step(std::size_t row, int direction) {
    if (row == GraceRow) {
        stepGrace(direction);
    }
}

void SettingsView::setOn(std::size_t row, bool on) {
    if (row == LoginRow) {
        setLogin(on);
    }
}

void SettingsView::press(std::size_t row, platform::FormButton button) {
    if (row != ButtonsRow) {
        return;
    }
    if (button == platform::FormButton::Leading) {
        importConfig();
    } else {
        save();
    }
}

} // namespace vesperlock
