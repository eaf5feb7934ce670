#pragma once

#include "app/DesktopNotifier.h"
#include "app/NoticeSchedule.h"
#include "core/GraceState.h"
#include "core/Moment.h"
#include "core/SleepConfig.h"
#include "overlay/Overlay.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace vesperlock {

// The application controller: start-up, the once-a-second enforcement tick, the unlock hand-over,
// the tray menu's commands and the self-verification mode. Everything runs on the main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The code the self-verification mode types into the overlay.
    static constexpr std::string_view verificationCode = "cjnxhzjv-uzqavjro";
    // Exit status of a self-verification run whose requirement failed.
    static constexpr int verificationFailureStatus = 1;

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

    // Sets the application's icon, creates the tray icon and its menu, starts the tick and runs
    // the first one at once; in self-verification mode also schedules its three steps.
    void applicationDidFinishLaunching();

    // The menu's commands.
    void toggle();
    void showPreview();
    void quit();
    void showSettings();

    // Read-only views of the controller's state.
    bool verify() const { return verify_; }
    bool preview() const { return preview_; }
    bool enabled() const { return enabled_; }
    // The ends of a menu preview and of the grace period, as wall-clock moments now.
    Moment previewUntil() const { return onWallClock(previewEnd_); }
    GraceState grace() const { return GraceState{onWallClock(graceEnd_)}; }
    const SleepConfig& config() const { return config_; }
    const Overlay& overlay() const { return overlay_; }
    Overlay& overlay() { return overlay_; }
    QSystemTrayIcon* item() const { return item_; }
    QMenu* menu() const { return menu_.get(); }
    SettingsWindow* settingsWindow() const { return settings_.get(); }
    SettingsView* settingsView() const { return settingsView_.get(); }

    // The state the notices and the tray's tooltip are decided on, now.
    NoticeState noticeState() const;
    // The notices posted during this run, the newest last.
    const std::vector<Notice>& notices() const { return notices_; }

    // The first menu item's title for a state and configuration.
    static std::string menuTitle(bool enabled, const SleepConfig& config);
    // graceMinutes * 60 in 64 bits, clamped to the representable range instead of wrapping.
    static std::int64_t graceSeconds(std::int64_t graceMinutes);
    // Vesperlock's icon: the pixels rendered from its SVG at build time, or a drawn moon should
    // they be missing.
    static QIcon vesperlockIcon();

signals:
    // The run is over: quit from the menu or the overlay, or the end of a self-verification run.
    void exitRequested(int status);

private:
    void tick();
    void handOverUnlock();
    // Posts the notice that applies now, once per occurrence.
    void notify(const NoticeState& state);
    void buildMenu();

    void verifyAfterTwoSeconds();
    void verifyAfterThirtySeconds();
    void verifyAfterSixtyFourSeconds();
    // false (after reporting on standard error and ending the run) when `holds` is false.
    bool require(bool holds, std::string_view requirement);

    platform::Clock& clock_;
    platform::LoginItem& loginItem_;
    const bool verify_;
    const bool preview_;

    // The wall-clock moment at which something ends `elapsedEnd` on the elapsed-time clock.
    Moment onWallClock(double elapsedEnd) const;

    SleepConfig config_;
    // Grace and preview end on the elapsed-time clock: setting the wall clock neither stretches
    // nor cuts them. Minus infinity: none.
    double graceEnd_ = distantPast;
    bool enabled_ = true;
    double previewEnd_ = distantPast;
    bool verifiedUnlock_ = false;
    bool verificationFailed_ = false;

    Overlay overlay_;
    DesktopNotifier notifier_;
    std::vector<Notice> notices_;
    std::unique_ptr<SettingsView> settingsView_;
    // Goes before the form it shows.
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* item_ = nullptr;
};

} // namespace vesperlock
