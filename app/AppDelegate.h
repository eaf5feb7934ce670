#pragma once

#include "app/DesktopNotifier.h"
#include "app/NoticeSchedule.h"
#include "app/TimeZoneFile.h"
#include "core/GraceState.h"
#include "core/Moment.h"
#include "core/SleepConfig.h"
#include "overlay/Overlay.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vesperlock {

class SelfCheck;
class Tray;

// The application controller: start-up, the once-a-second enforcement tick, the unlock hand-over
// and the tray menu's commands. Everything runs on the main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Reads "--verify" from the arguments (the program path included) and VESPERLOCK_PREVIEW from
    // the environment, once. The clock and the login item must outlive the controller.
    AppDelegate(const std::vector<std::string>& arguments, platform::Clock& clock,
                platform::LoginItem& loginItem, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Where the configuration file lies: VESPERLOCK_CONFIG as given when set (even empty),
    // otherwise "Vesperlock/config.json" in the user's configuration folder. Without any such
    // folder the path is empty: reading it gives the defaults and saving to it fails with a
    // description, so nothing lands in an unexpected place. Worked out afresh at every call.
    static std::filesystem::path configURL();

    // Sets the application's icon, puts Vesperlock into the tray, starts the tick and runs the
    // first one at once; in self-verification mode also starts the check.
    void applicationDidFinishLaunching();

    // The menu's commands. Pause and preview do nothing while the overlay is up.
    void toggle();
    void showPreview();
    void quit();
    // Opens the settings window, unless the overlay is up: a window beneath it would take the
    // keys meant for the code field. Whether the window is open now.
    bool showSettings();

    // Read-only views of the controller's state.
    bool verify() const { return verify_; }
    bool preview() const { return preview_; }
    bool enabled() const { return enabled_; }
    const GraceState& grace() const { return grace_; }
    const SleepConfig& config() const { return config_; }
    const Overlay& overlay() const { return overlay_; }
    Overlay& overlay() { return overlay_; }
    Tray* tray() const { return tray_; }
    SettingsWindow* settingsWindow() const { return settings_.get(); }
    SettingsView* settingsView() const { return settingsView_.get(); }

    // The state the notices and the tray's tooltip are decided on, now.
    NoticeState noticeState() const;
    // The notices posted during this run, the newest last.
    const std::vector<Notice>& notices() const { return notices_; }

signals:
    // The run is over: quit from the menu or the overlay, or the end of a self-verification run.
    void exitRequested(int status);

private:
    void tick();
    void handOverUnlock();
    void updateTray(const NoticeState& state, bool blocking);
    // Posts the notice that applies now, once per occurrence.
    void notify(const NoticeState& state);
    NoticeState noticeState(Instant now) const;
    // Why the overlay comes or goes now, for the log.
    const char* reason(Instant now) const;

    platform::Clock& clock_;
    platform::LoginItem& loginItem_;
    const bool verify_;
    const bool preview_;

    SleepConfig config_;
    // Grace and preview end on the elapsed-time clock: setting the wall clock neither stretches
    // nor cuts them.
    GraceState grace_;
    Elapsed previewUntil_ = elapsedDistantPast;
    bool enabled_ = true;

    TimeZoneFile timeZone_;
    Overlay overlay_;
    DesktopNotifier notifier_;
    std::vector<Notice> notices_;
    std::unique_ptr<SettingsView> settingsView_;
    // Goes before the form it shows.
    std::unique_ptr<SettingsWindow> settings_;
    Tray* tray_ = nullptr;
    SelfCheck* selfCheck_ = nullptr;
};

} // namespace vesperlock
