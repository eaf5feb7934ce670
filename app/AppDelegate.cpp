/*
 * Runs the application: the constructor reads the verify flag and the preview variable once, and
 * applicationDidFinishLaunching wires the tray and overlay signals and starts a one-second tick.
 * Each tick rereads the configuration, decides whether the overlay must block, then shows, holds
 * or hides it, and finally refreshes the tray and posts any notice that is due. The menu commands
 * refuse while the overlay has windows; otherwise they rerun the tick at once. Unlocking starts
 * grace, hides the overlay and writes an UNLOCK line, while quitting or a finished self-check
 * emits exitRequested.
 */
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/ProcessSetup.h"
#include "app/SelfCheck.h"
#include "app/Tray.h"
#include "core/BenchTrace.h"
#include "core/OutputLine.h"
#include "overlay/OverlayLog.h"
#include "platform/xdg/AutostartLoginItem.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <algorithm>
#include <chrono>

namespace vesperlock {

using namespace std::chrono_literals;

namespace {

// Compared for equality with whole arguments, so "--verify=1" does not switch verification on.
constexpr std::string_view verifyArgument = "--verify";
// How long a menu preview forces the overlay, counted on the elapsed-time clock from the click.
constexpr Seconds previewLength{10};

} // namespace

AppDelegate::AppDelegate(const std::vector<std::string>& arguments, platform::Clock& clock,
                         platform::LoginItem& loginItem, QObject* parent)
    : QObject(parent), clock_(clock), loginItem_(loginItem),
      verify_(std::ranges::find(arguments, verifyArgument) != arguments.end()),
      preview_(ProcessSetup::environment("VESPERLOCK_PREVIEW") == "1"), overlay_(clock) {
    connect(&overlay_, &Overlay::quitRequested, this, &AppDelegate::quit);
}

AppDelegate::~AppDelegate() = default;

std::filesystem::path AppDelegate::configURL() {
    if (const auto path = ProcessSetup::environment("VESPERLOCK_CONFIG")) {
        return std::filesystem::path(*path);
    }
    // The folder is worked out through the same environment lookup, handed over as a function.
    const auto home = platform::xdg::AutostartLoginItem::configHome(&ProcessSetup::environment);
    if (!home) {
        return {};
    }
    return *home / "Vesperlock" / "config.json";
}

void AppDelegate::applicationDidFinishLaunching() {
    // Parented to the controller; until here tray_ is null, which updateTray checks for.
    tray_ = new Tray(this);
    // One icon for the tray and every window; no window is shown before this.
    QGuiApplication::setWindowIcon(tray_->icon()->icon());
    connect(tray_, &Tray::toggleRequested, this, &AppDelegate::toggle);
    connect(tray_, &Tray::previewRequested, this, &AppDelegate::showPreview);
    connect(tray_, &Tray::settingsRequested, this, &AppDelegate::showSettings);
    connect(tray_, &Tray::quitRequested, this, &AppDelegate::quit);
    tray_->show();

    connect(&overlay_, &Overlay::unlocked, this, &AppDelegate::handOverUnlock);
    clock_.every(1s, this, [this] { tick(); });
    // The timer's first run comes a second later, so this first tick covers the screens at once if
    // the window already holds.
    tick();

    if (verify_) {
        selfCheck_ = new SelfCheck(clock_, overlay_, this);
        connect(selfCheck_, &SelfCheck::finished, this, &AppDelegate::exitRequested);
        selfCheck_->start();
    }
}

void AppDelegate::tick() {
    timeZone_.refresh();
    const std::filesystem::path path = configURL();
    // Read from disk at every tick, so edits take effect within about a second.
    SleepConfig loaded = SleepConfig::load(path);
    if (loaded != config_) {
        // A missing or unreadable file, or key, reads as the default.
        qCInfo(lcConfig).noquote()
            << QStringLiteral("read %1: bedtime %2, grace %3 min, %4")
                   .arg(QString::fromStdString(path.string()),
                        QString::fromStdString(loaded.scheduleText()))
                   .arg(loaded.graceMinutes)
                   .arg(loaded.passcodeSHA256.empty() ? "no code" : "a code set");
        if (!overlay_.windows().empty()) {
            qCInfo(lcOverlay) << "the configuration changed: rebuilding";
            // After this hide, shown below reads false, so a tick that still blocks shows the
            // overlay afresh with the new configuration.
            overlay_.hide();
        }
    }
    // Assigned even when equal, once the comparison above has used the old value.
    config_ = std::move(loaded);
    overlay_.config = config_;

    const Instant now = clock_.instant();
    bool block = false;
    if (enabled_) {
        // previewUntil_ starts in the distant past, so no menu preview runs until one is asked
        // for.
        const bool previewing = preview_ || now.elapsed < previewUntil_;
        block = grace_.isBlocking(config_, now, previewing);
    }

    const bool shown = !overlay_.windows().empty();
    if (block != shown) {
        qCInfo(lcOverlay).noquote() << (block ? "comes:" : "goes:") << reason(now);
    }
    // Already up: only the clock is refreshed and the overlay held, not rebuilt.
    if (block && shown) {
        overlay_.refreshClock();
        overlay_.hold();
    } else if (block) {
        benchTrace("show");
        overlay_.show();
    } else if (shown) {
        overlay_.hide();
    }

    const NoticeState state = noticeState(now);
    updateTray(state, block);
    notify(state);
}

void AppDelegate::updateTray(const NoticeState& state, bool blocking) {
    if (tray_) {
        tray_->update(enabled_, !overlay_.windows().empty(), config_.tonight(state.now),
                      QString::fromStdString(NoticeSchedule::tooltip(state, blocking)));
    }
}

const char* AppDelegate::reason(Instant now) const {
    // Checked in this order of precedence: for example, a grace period inside the bedtime window
    // is logged as grace, and a pause outranks everything.
    return !enabled_                     ? "enforcement paused"
           : preview_                    ? "the preview of VESPERLOCK_PREVIEW"
           : now.elapsed < previewUntil_ ? "a preview from the menu"
           : grace_.isOpen(now.elapsed)  ? "a grace period runs"
           : config_.contains(now.wall)  ? "inside the bedtime window"
                                         : "outside the bedtime window";
}

NoticeState AppDelegate::noticeState() const {
    return noticeState(clock_.instant());
}

NoticeState AppDelegate::noticeState(Instant now) const {
    // Grace and preview end on the elapsed-time clock; here they become wall-clock moments for the
    // schedule.
    return NoticeState{config_,  grace_.untilOnWallClock(now),    enabled_,
                       preview_, onWallClock(previewUntil_, now), now.wall};
}

void AppDelegate::notify(const NoticeState& state) {
    const std::optional<Notice> notice = NoticeSchedule::at(state);
    if (!notice) {
        return;
    }
    // The early notice's summary counts down from tick to tick, but its kind and overlayAt stay
    // the same, so only its first version is posted.
    for (const Notice& posted : notices_) {
        if (posted.sameOccurrence(*notice)) {
            return;
        }
    }
    qCInfo(lcNotices).noquote() << "posting" << QString::fromStdString(notice->summary);
    notifier_.post(*notice);
    notices_.push_back(*notice);
    // Only recent occurrences matter for telling a notice apart from one already posted.
    constexpr std::size_t remembered = 16;
    if (notices_.size() > remembered) {
        // Drops the oldest, so at most 16 stay remembered.
        notices_.erase(notices_.begin());
    }
}

void AppDelegate::handOverUnlock() {
    const std::chrono::seconds length = grace_.unlock(config_, clock_.elapsed());
    // Hidden at once rather than at the next tick.
    overlay_.hide();
    writeOutputLine("UNLOCK graceSeconds=" + std::to_string(length.count()));
    // Pause and preview come back at once, not at the next tick.
    updateTray(noticeState(), false);
}

void AppDelegate::toggle() {
    // Only the code or quitting lifts the overlay, whatever shows the menu above it.
    if (!overlay_.windows().empty()) {
        qCInfo(lcTray) << "no pausing while the overlay is up";
        return;
    }
    enabled_ = !enabled_;
    qCInfo(lcTray) << (enabled_ ? "resumed" : "paused") << "from the menu";
    // Applied at once: pausing hides nothing (the overlay is down), and resuming can show it
    // immediately.
    tick();
}

void AppDelegate::showPreview() {
    if (!overlay_.windows().empty()) {
        qCInfo(lcTray) << "no preview while the overlay is up";
        return;
    }
    // For example, a click at elapsed 500 s previews until 510 s.
    previewUntil_ = clock_.elapsed() + previewLength;
    tick();
}

void AppDelegate::quit() {
    emit exitRequested(0);
}

bool AppDelegate::showSettings() {
    if (!overlay_.windows().empty()) {
        qCInfo(lcTray) << "no settings window while the overlay is up";
        return false;
    }
    if (!settings_) {
        // The view receives a function rather than a path, so the location is worked out afresh
        // whenever it asks.
        settingsView_ = std::make_unique<SettingsView>([] { return configURL(); }, loginItem_,
                                                       &SettingsWindow::chooseFile);
        settings_ = std::make_unique<SettingsWindow>(*settingsView_);
    }
    // Built only once; later calls bring the same window forward.
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    return true;
}

} // namespace vesperlock
