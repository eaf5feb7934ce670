#pragma once

#include "app/AppDelegate.h"
#include "core/SleepConfig.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesperlock::test {

namespace fake = platform::fake;

// A controller on the in-memory desktop with its configuration in a fresh temporary folder and
// local time pinned to UTC, so moments map to known wall-clock times.
class AppFixture : public ::testing::Test {
protected:
    // 2024-01-15 00:00:00 UTC.
    static constexpr double midnight = 1705276800.0;
    static constexpr std::string_view code = "sleep-well";

    static double at(int hour, int minute) { return midnight + hour * 3600.0 + minute * 60.0; }

    AppFixture() {
        if (const char* zone = std::getenv("TZ")) {
            previousZone_ = zone;
        }
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesperlock-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
        desktop.environment().setVariable("VESPERLOCK_CONFIG", configPath().string());
    }

    ~AppFixture() override {
        delegate.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        if (previousZone_) {
            ::setenv("TZ", previousZone_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path configPath() const { return folder_ / "config.json"; }

    void writeConfig(const SleepConfig& config) {
        const auto error = config.save(configPath());
        ASSERT_FALSE(error) << error->description;
    }
    void writeRaw(std::string_view text) {
        std::ofstream out(configPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A configuration whose code is `code`.
    static SleepConfig withCode(SleepConfig config = {}) {
        config.passcodeSHA256 = SleepConfig::hash(code);
        return config;
    }

    AppDelegate& construct() {
        delegate = std::make_unique<AppDelegate>(desktop);
        return *delegate;
    }
    AppDelegate& launch() {
        construct().applicationDidFinishLaunching();
        return *delegate;
    }

    bool overlayShown() const { return !delegate->overlay().windows().empty(); }
    fake::FakeMenu* menu() { return desktop.statusBar().menu(); }
    std::string firstTitle() {
        auto* m = menu();
        return m != nullptr && m->item(0) != nullptr ? m->item(0)->title() : "";
    }
    // Types into the overlay's code field and presses Return, as the user does.
    void enterCode(std::string_view typed) {
        auto* field = dynamic_cast<fake::FakeSecureTextField*>(delegate->overlay().field());
        ASSERT_NE(field, nullptr) << "the overlay has no code field";
        ASSERT_TRUE(field->type(typed));
        ASSERT_TRUE(field->sendCommand(platform::EditCommand::InsertNewline).has_value());
    }

    const std::vector<std::string>& output() { return desktop.console().outputLines(); }
    std::size_t count(std::string_view prefix) {
        std::size_t n = 0;
        for (const auto& line : output()) {
            n += line.starts_with(prefix) ? 1 : 0;
        }
        return n;
    }
    // Each output line shortened to its tag: "OVERLAY screen=0", "OVERLAY hidden", "UNLOCK ...".
    std::vector<std::string> outputTags() {
        std::vector<std::string> tags;
        for (const auto& line : output()) {
            if (line.starts_with("OVERLAY screen=")) {
                tags.push_back(line.substr(0, line.find_first_not_of("0123456789", 15)));
            } else {
                tags.push_back(line);
            }
        }
        return tags;
    }

    // Declared before the controller so it outlives it.
    fake::FakeDesktop desktop;
    std::unique_ptr<AppDelegate> delegate;

private:
    std::optional<std::string> previousZone_;
    std::filesystem::path folder_;
};

} // namespace vesperlock::test
