#pragma once

#include "app/AppDelegate.h"
#include "app/SelfCheck.h"
#include "app/Tray.h"
#include "core/LocalTime.h"
#include "core/SleepConfig.h"
#include "overlay/OverlayWindow.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/FakeLoginItem.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesperlock::test {

using namespace std::chrono_literals;

// A controller on the offscreen desktop's two screens, in virtual time, with its configuration
// in a fresh temporary folder, local time pinned to UTC and its output captured.
class AppFixture : public ::testing::Test {
protected:
    // 2024-01-15 00:00:00 UTC, a Monday.
    static constexpr Moment midnight{Seconds(1705276800.0)};
    static constexpr std::string_view code = "sleep-well";

    static Moment at(int hour, int minute) {
        return midnight + std::chrono::hours(hour) + std::chrono::minutes(minute);
    }
    // A moment of the week that starts then: day 0 is Monday the 15th, 6 the Sunday.
    static Moment on(int day, int hour, int minute) {
        return at(hour, minute) + std::chrono::days(day);
    }

    AppFixture() {
        environment.set("TZ", "UTC");
        environment.set("VESPERLOCK_CONFIG", configPath().string());
        environment.unset("VESPERLOCK_PREVIEW");
    }
    ~AppFixture() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path configPath() const { return folder / "config.json"; }

    void writeConfig(const SleepConfig& config) {
        const auto error = config.save(configPath());
        ASSERT_FALSE(error) << error->description;
    }
    void writeRaw(std::string_view text) { TemporaryFolder::write(configPath(), text); }
    // A configuration whose code is `code`.
    static SleepConfig withCode(SleepConfig config = {}) {
        config.passcodeSHA256 = SleepConfig::hash(code);
        return config;
    }

    AppDelegate& construct(const std::vector<std::string>& arguments = {"vesperlock"}) {
        delegate = std::make_unique<AppDelegate>(arguments, clock, loginItem);
        QObject::connect(delegate.get(), &AppDelegate::exitRequested, delegate.get(),
                         [this](int status) { exits.push_back(status); });
        return *delegate;
    }
    AppDelegate& launch(const std::vector<std::string>& arguments = {"vesperlock"}) {
        construct(arguments).applicationDidFinishLaunching();
        return *delegate;
    }

    bool overlayShown() const { return !delegate->overlay().windows().empty(); }
    QList<QAction*> items() const { return delegate->tray()->menu()->actions(); }
    // An item's title as the user reads it (an ampersand is doubled in the action's text).
    static std::string title(const QAction* action) {
        return action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
    }
    // The pause item's title.
    std::string toggleTitle() const { return title(delegate->tray()->action("toggle")); }
    // Chooses the menu item named `name` ("toggle", "preview", "settings", "quit"); false when
    // there is none.
    bool choose(const char* name) {
        QAction* action = delegate->tray()->action(QString::fromUtf8(name));
        if (action == nullptr) {
            return false;
        }
        action->trigger();
        return true;
    }
    // Types into the overlay's code field and presses Return, as the user does.
    void enterCode(std::string_view typed) {
        QLineEdit* field = delegate->overlay().field();
        ASSERT_NE(field, nullptr) << "the overlay has no code field";
        QTest::keyClicks(field, QString::fromUtf8(typed.data(), static_cast<int>(typed.size())));
        QTest::keyClick(field, Qt::Key_Return);
    }

    ScopedEnvironment environment;
    TemporaryFolder folder;
    ManualClock clock;
    FakeLoginItem loginItem;
    CapturedOutput output;
    std::vector<int> exits;
    // Last, so it goes first.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace vesperlock::test
