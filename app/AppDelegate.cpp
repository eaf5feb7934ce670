#include "app/AppDelegate.h"

#include "platform/EditCommand.h"
#include "platform/Rect.h"
#include "platform/StatusBar.h"
#include "platform/TextView.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vesperlock {

namespace {

constexpr std::string_view verifyArgument = "--verify";
constexpr std::string_view previewVariable = "VESPERLOCK_PREVIEW";
constexpr std::string_view configVariable = "VESPERLOCK_CONFIG";

bool hasVerifyArgument(const platform::ProcessEnvironment& environment) {
    const auto arguments = environment.arguments();
    return std::ranges::any_of(
        arguments, [](const std::string& argument) { return argument == verifyArgument; });
}

bool hasPermanentPreview(const platform::ProcessEnvironment& environment) {
    const auto value = environment.variable(previewVariable);
    return value && *value == "1";
}

} // namespace

AppDelegate::AppDelegate(platform::Desktop& desktop)
    : desktop_(desktop), verify_(hasVerifyArgument(desktop.environment())),
      preview_(hasPermanentPreview(desktop.environment())), overlay_(desktop, SleepConfig{}) {}

AppDelegate::~AppDelegate() = default;

std::filesystem::path AppDelegate::configURL(const platform::ProcessEnvironment& environment) {
    if (auto path = environment.variable(configVariable)) {
        return std::filesystem::path(*path);
    }
    const auto folders = environment.applicationConfigDirectories();
    if (folders.empty()) {
        return {};
    }
    return folders.front() / "Vesperlock" / "config.json";
}

std::string AppDelegate::menuTitle(bool enabled, const SleepConfig& config) {
    if (!enabled) {
        return "Paused (click to enable)";
    }
    return "Enabled \u00B7 " + config.start + "\u2013" + config.end + " (click to pause)";
}

std::int64_t AppDelegate::graceSeconds(std::int64_t graceMinutes) {
    std::int64_t seconds = 0;
    if (__builtin_mul_overflow(graceMinutes, std::int64_t{60}, &seconds)) {
        return graceMinutes > 0 ? std::numeric_limits<std::int64_t>::max()
                                : std::numeric_limits<std::int64_t>::min();
    }
    return seconds;
}

void AppDelegate::applicationDidFinishLaunching() {
    auto& statusBar = desktop_.statusBar();
    item_ = statusBar.makeStatusItem(platform::StatusBar::variableLength);
    if (item_->hasButton()) {
        if (auto image = statusBar.systemSymbolImage("moon.zzz.fill", "Vesperlock")) {
            item_->setButtonImage(*image);
        }
    }
    buildMenu();

    // The overlay and the timer are owned by this controller, so `this` outlives both callbacks.
    overlay_.onUnlock = [this] { handOverUnlock(); };
    timer_ = desktop_.eventLoop().scheduleRepeating(1.0, [this] { tick(); });
    tick();

    if (verify_) {
        auto& loop = desktop_.eventLoop();
        const std::weak_ptr<const bool> alive = alive_;
        loop.scheduleAfter(2.0, [this, alive] {
            if (!alive.expired()) {
                verifyAfterTwoSeconds();
            }
        });
        loop.scheduleAfter(30.0, [this, alive] {
            if (!alive.expired()) {
                verifyAfterThirtySeconds();
            }
        });
        loop.scheduleAfter(64.0, [this, alive] {
            if (!alive.expired()) {
                verifyAfterSixtyFourSeconds();
            }
        });
    }
}

void AppDelegate::buildMenu() {
    auto& statusBar = desktop_.statusBar();
    auto menu = statusBar.makeMenu();
    menu->addItem(statusBar.makeMenuItem(
        "Vesperlock", [this] { toggle(); }, ""));
    menu->addItem(statusBar.makeMenuItem(
        "Preview (10 seconds)", [this] { showPreview(); }, ""));
    menu->addItem(statusBar.makeMenuItem(
        "Settings\u2026", [this] { showSettings(); }, ","));
    menu->addItem(statusBar.makeMenuItem(
        "Quit Vesperlock", [this] { quit(); }, "q"));
    item_->setMenu(std::move(menu));
}

void AppDelegate::tick() {
    SleepConfig loaded = SleepConfig::load(configURL(desktop_.environment()));
    if (loaded != config_ && !overlay_.windows().empty()) {
        overlay_.hide();
    }
    config_ = std::move(loaded);
    overlay_.config = config_;

    bool block = false;
    if (enabled_) {
        const Moment now = desktop_.eventLoop().now();
        const bool previewing = preview_ || now < previewUntil_;
        block = grace_.isBlocking(config_, now, previewing);
    }

    if (item_) {
        if (auto* menu = item_->menu()) {
            const auto items = menu->items();
            if (!items.empty()) {
                items.front()->setTitle(menuTitle(enabled_, config_));
            }
        }
    }

    const bool shown = !overlay_.windows().empty();
    if (block && shown) {
        overlay_.refreshClock();
    } else if (block) {
        overlay_.show();
    } else if (shown) {
        overlay_.hide();
    }
}

void AppDelegate::handOverUnlock() {
    // A hand-written graceMinutes can overflow the product; clamping keeps the grace open until
    // the application quits instead of wrapping into a negative or tiny period.
    const std::int64_t seconds = graceSeconds(config_.graceMinutes);
    grace_.until = desktop_.eventLoop().now() + static_cast<double>(seconds);
    overlay_.hide();
    desktop_.console().writeOutputLine("UNLOCK graceSeconds=" + std::to_string(seconds));
}

void AppDelegate::toggle() {
    enabled_ = !enabled_;
    tick();
}

void AppDelegate::showPreview() {
    previewUntil_ = desktop_.eventLoop().now() + 10.0;
    tick();
}

void AppDelegate::quit() {
    desktop_.application().terminate(0);
}

void AppDelegate::showSettings() {
    if (!settings_) {
        auto& windowSystem = desktop_.windowSystem();
        auto window = windowSystem.makeWindow(platform::Rect{0, 0, 440, 440},
                                              platform::WindowStyleMask::Titled |
                                                  platform::WindowStyleMask::Closable,
                                              platform::BackingStore::Buffered, false, nullptr);
        window->setTitle("Vesperlock Settings");
        window->setReleasedWhenClosed(false);
        settingsView_ = std::make_unique<SettingsView>(
            [&environment = desktop_.environment()] { return configURL(environment); },
            desktop_.loginItemService(), windowSystem);
        window->setContentView(windowSystem.makeFormHost(*settingsView_));
        window->center();
        settings_ = std::move(window);
    }
    settings_->makeKeyAndOrderFront();
    desktop_.application().activate(true);
}

bool AppDelegate::require(bool holds, std::string_view requirement) {
    if (holds) {
        return true;
    }
    verificationFailed_ = true;
    desktop_.console().writeErrorLine("VERIFY FAILED: " + std::string(requirement));
    desktop_.application().terminate(verificationFailureStatus);
    return false;
}

void AppDelegate::verifyAfterTwoSeconds() {
    if (verificationFailed_) {
        return;
    }
    if (!require(!overlay_.windows().empty(), "overlay shown at 2 seconds") ||
        !require(!desktop_.windowSystem().screens().empty(), "a screen attached at 2 seconds")) {
        return;
    }
    if (auto* field = overlay_.field()) {
        field->setStringValue(std::string(verificationCode));
        // Entering the code may call the hand-over, which hides the overlay and its field.
        if (auto* current = overlay_.field()) {
            const auto textView = desktop_.windowSystem().makeTextView();
            overlay_.control(*current, *textView, platform::EditCommand::InsertNewline);
        }
    }
    if (!require(overlay_.windows().empty(), "overlay hidden after the code was entered")) {
        return;
    }
    verifiedUnlock_ = true;
}

void AppDelegate::verifyAfterThirtySeconds() {
    if (verificationFailed_) {
        return;
    }
    require(overlay_.windows().empty(), "overlay hidden at 30 seconds (grace period running)");
}

void AppDelegate::verifyAfterSixtyFourSeconds() {
    if (verificationFailed_) {
        return;
    }
    if (!require(verifiedUnlock_, "code accepted at 2 seconds") ||
        !require(!overlay_.windows().empty(), "overlay shown again at 64 seconds")) {
        return;
    }
    const auto screenCount = desktop_.windowSystem().screens().size();
    desktop_.console().writeOutputLine("VERIFIED allScreens=" + std::to_string(screenCount) +
                                       " passcode=true graceExpiry=true");
    desktop_.application().terminate(0);
}

} // namespace vesperlock
