#pragma once

#include "core/GraceState.h"
#include "core/Moment.h"
#include "core/SleepConfig.h"
#include "overlay/Overlay.h"
#include "platform/ApplicationDelegate.h"
#include "platform/Desktop.h"
#include "platform/ProcessEnvironment.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "settings/SettingsView.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vesperlock {

// The application controller: start-up, the once-a-second enforcement tick, the unlock hand-over,
// the status menu's commands and the self-verification mode. Everything runs on the main thread.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // The code the self-verification mode types into the overlay.
    static constexpr std::string_view verificationCode = "cjnxhzjv-uzqavjro";
    // Exit status of a self-verification run whose requirement failed.
    static constexpr int verificationFailureStatus = 1;

    // Reads "--verify" from the arguments and VESPERLOCK_PREVIEW from the environment, once.
    explicit AppDelegate(platform::Desktop& desktop);
    ~AppDelegate() override;

    // Where the configuration file lies: VESPERLOCK_CONFIG as given when set (even empty),
    // otherwise "Vesperlock/config.json" in the user's first application configuration folder.
    // Without any such folder the path is empty: reading it gives the defaults and saving to it
    // fails with a description, so nothing lands in an unexpected place.
    static std::filesystem::path configURL(const platform::ProcessEnvironment& environment);

    void applicationDidFinishLaunching() override;

    // The menu's commands.
    void toggle();
    void showPreview();
    void quit();
    void showSettings();

    // Read-only views of the controller's state.
    bool verify() const { return verify_; }
    bool preview() const { return preview_; }
    bool enabled() const { return enabled_; }
    Moment previewUntil() const { return previewUntil_; }
    const GraceState& grace() const { return grace_; }
    const SleepConfig& config() const { return config_; }
    const Overlay& overlay() const { return overlay_; }
    Overlay& overlay() { return overlay_; }
    platform::StatusItem* item() const { return item_.get(); }
    platform::Window* settingsWindow() const { return settings_.get(); }
    SettingsView* settingsView() const { return settingsView_.get(); }

    // The first menu item's title for a state and configuration.
    static std::string menuTitle(bool enabled, const SleepConfig& config);
    // graceMinutes * 60 in 64 bits, clamped to the representable range instead of wrapping.
    static std::int64_t graceSeconds(std::int64_t graceMinutes);

private:
    void tick();
    void handOverUnlock();
    void buildMenu();

    void verifyAfterTwoSeconds();
    void verifyAfterThirtySeconds();
    void verifyAfterSixtyFourSeconds();
    // false (after reporting on standard error and terminating) when `holds` is false.
    bool require(bool holds, std::string_view requirement);

    platform::Desktop& desktop_;
    const bool verify_;
    const bool preview_;

    SleepConfig config_;
    GraceState grace_;
    bool enabled_ = true;
    Moment previewUntil_ = distantPast;
    bool verifiedUnlock_ = false;
    bool verificationFailed_ = false;

    // Declaration order is destruction order reversed: the timer goes first so no tick runs on a
    // half-destroyed controller, and the settings window goes before the form its host shows.
    Overlay overlay_;
    std::unique_ptr<SettingsView> settingsView_;
    std::unique_ptr<platform::Window> settings_;
    std::unique_ptr<platform::StatusItem> item_;
    std::unique_ptr<platform::Timer> timer_;
    // Delayed verification steps outlive nothing: they check this before touching the controller.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace vesperlock
