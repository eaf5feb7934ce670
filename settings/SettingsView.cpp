#include "settings/SettingsView.h"

#include <algorithm>
#include <utility>

namespace vesperlock {

namespace {

std::optional<std::string> ownTime(std::string text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

SettingsView::SettingsView(std::function<std::filesystem::path()> configLocation,
                           platform::LoginItem& loginItem, FileChooser chooseFile)
    : configLocation_(std::move(configLocation)), loginItem_(loginItem),
      chooseFile_(std::move(chooseFile)), config_(SleepConfig::load(configLocation_())),
      login_(loginItem_.isEnabled()) {}

bool SettingsView::canSave() const {
    return config_.isValid();
}

void SettingsView::setDayStart(std::chrono::weekday weekday, std::string text) {
    config_.day(weekday).start = ownTime(std::move(text));
}

void SettingsView::setDayEnd(std::chrono::weekday weekday, std::string text) {
    config_.day(weekday).end = ownTime(std::move(text));
}

void SettingsView::setGrace(std::int64_t minutes) {
    config_.graceMinutes = std::clamp(minutes, graceMinimum, graceMaximum);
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
    notice_ = "Saved: bedtime " + config_.scheduleText();
}

void SettingsView::importConfig() {
    if (!chooseFile_) {
        return;
    }
    if (const auto chosen = chooseFile_()) {
        config_ = SleepConfig::load(*chosen);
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
        auto error = loginItem_.setEnabled(login_);
        if (!error) {
            return;
        }
        notice_ = std::move(error->description);
        const bool reported = loginItem_.isEnabled();
        if (reported == login_) {
            return;
        }
        login_ = reported;
    }
}

} // namespace vesperlock
