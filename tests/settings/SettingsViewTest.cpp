#include "settings/SettingsView.h"

#include "platform/fake/FakeDesktop.h"
#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vesperlock {
namespace {

namespace fs = std::filesystem;
using platform::FormRow;
using platform::FormRowKind;
using platform::FormTextStyle;
using platform::LoginItemStatus;
using platform::fake::FakeDesktop;
using platform::fake::FakeFormHost;
using test::TemporaryFolder;

const std::string imported = "Imported. Save to apply.";

// A settings form over a configuration file in a temporary folder, shown through the fake
// desktop's form host, which plays the user.
class SettingsViewTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    TemporaryFolder folder;
    fs::path configPath = folder / "Vesperlock" / "config.json";
    std::unique_ptr<SettingsView> view;
    std::unique_ptr<platform::View> hostView;
    FakeFormHost* host = nullptr;

    SettingsView& open() {
        hostView.reset();
        view = std::make_unique<SettingsView>([this] { return configPath; },
                                              desktop.loginItemService(), desktop.windowSystem());
        showAgain();
        return *view;
    }
    // A new host over the same form, as when the window is closed and shown again.
    void showAgain() {
        hostView = desktop.windowSystem().makeFormHost(*view);
        host = dynamic_cast<FakeFormHost*>(hostView.get());
        ASSERT_NE(host, nullptr);
    }
    const FormRow& row(SettingsView::Row index) const { return host->renderedRows().at(index); }
    bool saveEnabled() const { return row(SettingsView::ButtonsRow).trailingEnabled; }
    std::string notice() const { return row(SettingsView::NoticeRow).text; }
    void writeConfig(const std::string& json) {
        fs::create_directories(configPath.parent_path());
        TemporaryFolder::write(configPath, json);
    }
    std::string fileText() const { return TemporaryFolder::read(configPath); }
    SleepConfig onDisk() const { return SleepConfig::load(configPath); }
};

TEST_F(SettingsViewTest, FirstOpeningWithoutAFileShowsTheDefaultsInTenRows) {
    open();

    const auto& rows = host->renderedRows();
    ASSERT_EQ(rows.size(), 10u);
    struct Expected {
        FormRowKind kind;
        std::string text;
        FormTextStyle style;
    };
    const Expected expected[] = {
        {FormRowKind::Text, "A little friction. A better tomorrow.", FormTextStyle::Headline},
        {FormRowKind::TextField, "Bedtime (HH:mm)", FormTextStyle::Body},
        {FormRowKind::TextField, "Wake time (HH:mm)", FormTextStyle::Body},
        {FormRowKind::Stepper, "Grace: 5 minutes", FormTextStyle::Body},
        {FormRowKind::TextField, "Message", FormTextStyle::Body},
        {FormRowKind::SecureField, "New passcode (blank keeps current)", FormTextStyle::Body},
        {FormRowKind::Toggle, "Launch at login", FormTextStyle::Body},
        {FormRowKind::ButtonRow, "", FormTextStyle::Body},
        {FormRowKind::Text, "", FormTextStyle::CaptionSecondary},
        {FormRowKind::Text, "You can always quit from the menu bar or press \u2318Q.",
         FormTextStyle::Caption},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, expected[i].kind) << "row " << i;
        EXPECT_EQ(rows[i].text, expected[i].text) << "row " << i;
        EXPECT_EQ(rows[i].style, expected[i].style) << "row " << i;
    }
    EXPECT_EQ(rows[SettingsView::BedtimeRow].value, "23:30");
    EXPECT_EQ(rows[SettingsView::WakeTimeRow].value, "08:00");
    EXPECT_EQ(rows[SettingsView::MessageRow].value, "Time to sleep");
    EXPECT_EQ(rows[SettingsView::PasscodeRow].value, "");
    const FormRow& grace = rows[SettingsView::GraceRow];
    EXPECT_EQ(grace.number, 5);
    EXPECT_EQ(grace.minimum, 1);
    EXPECT_EQ(grace.maximum, 180);
    EXPECT_EQ(grace.step, 1);
    EXPECT_FALSE(rows[SettingsView::LoginRow].on);
    const FormRow& buttons = rows[SettingsView::ButtonsRow];
    EXPECT_EQ(buttons.leadingButton, "Import config.json\u2026");
    EXPECT_EQ(buttons.trailingButton, "Save");
    EXPECT_TRUE(buttons.leadingEnabled);
    EXPECT_TRUE(buttons.trailingEnabled);
    EXPECT_EQ(view->inset(), 24);
    EXPECT_EQ(view->width(), 440);

    EXPECT_EQ(view->config(), SleepConfig{});
    // Opening writes nothing and asks nothing of the login item beyond its status.
    EXPECT_FALSE(fs::exists(configPath));
    EXPECT_EQ(desktop.loginItemService().statusCalls(), 1);
    EXPECT_EQ(desktop.loginItemService().registerCalls(), 0);
    EXPECT_EQ(desktop.loginItemService().unregisterCalls(), 0);
}

TEST_F(SettingsViewTest, OpeningReadsTheFileAndTheLoginStatusOnce) {
    writeConfig(R"({"start": "22:15", "end": "6:5", "graceMinutes": 12, "message": "Bed",
                    "passcodeSHA256": "ABC"})");
    desktop.loginItemService().setStatus(LoginItemStatus::Enabled);
    open();

    EXPECT_EQ(row(SettingsView::BedtimeRow).value, "22:15");
    EXPECT_EQ(row(SettingsView::WakeTimeRow).value, "6:5");
    EXPECT_EQ(row(SettingsView::GraceRow).text, "Grace: 12 minutes");
    EXPECT_EQ(row(SettingsView::MessageRow).value, "Bed");
    EXPECT_EQ(view->config().passcodeSHA256, "abc");
    EXPECT_TRUE(row(SettingsView::LoginRow).on);

    // Later changes by other means are not picked up while the form lives.
    writeConfig(R"({"start": "21:00"})");
    desktop.loginItemService().setStatus(LoginItemStatus::NotRegistered);
    host->setText("Message", "Bed now");
    EXPECT_EQ(row(SettingsView::BedtimeRow).value, "22:15");
    EXPECT_TRUE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(desktop.loginItemService().statusCalls(), 1);
}

TEST_F(SettingsViewTest, OnlyAnEnabledLoginItemTurnsTheToggleOn) {
    const std::pair<LoginItemStatus, bool> cases[] = {
        {LoginItemStatus::NotRegistered, false},
        {LoginItemStatus::Enabled, true},
        {LoginItemStatus::RequiresApproval, false},
        {LoginItemStatus::NotFound, false},
    };
    for (const auto& [status, on] : cases) {
        desktop.loginItemService().setStatus(status);
        open();
        EXPECT_EQ(row(SettingsView::LoginRow).on, on) << static_cast<int>(status);
    }
}

TEST_F(SettingsViewTest, SaveFollowsEveryKeystrokeOfTheValidation) {
    open();
    struct Step {
        const char* label;
        const char* text;
        bool enabled;
    };
    const Step steps[] = {
        {"Bedtime (HH:mm)", "", false},
        {"Bedtime (HH:mm)", "2", false},
        {"Bedtime (HH:mm)", "22", false},
        {"Bedtime (HH:mm)", "22:", false},
        {"Bedtime (HH:mm)", "22:1", true},
        {"Bedtime (HH:mm)", "22:15", true},
        {"Wake time (HH:mm)", "", false},
        {"Wake time (HH:mm)", "24:00", false},
        {"Wake time (HH:mm)", "07:00", true},
        {"Message", "", false},
        {"Message", " ", true},
        {"New passcode (blank keeps current)", "", true},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(host->setText(step.label, step.text));
        EXPECT_EQ(saveEnabled(), step.enabled) << step.label << " = '" << step.text << "'";
        EXPECT_EQ(view->canSave(), step.enabled);
    }
    // A one-space message is saved as it is.
    ASSERT_TRUE(host->press("Save"));
    EXPECT_EQ(onDisk().message, " ");
    EXPECT_EQ(onDisk().start, "22:15");
    EXPECT_EQ(onDisk().end, "07:00");
}

TEST_F(SettingsViewTest, SaveNeverWritesAnInvalidRecord) {
    writeConfig(R"({"message": "Keep me"})");
    open();
    host->setText("Bedtime (HH:mm)", "late");
    EXPECT_FALSE(host->press("Save"));

    view->save();
    EXPECT_EQ(onDisk().message, "Keep me");
    EXPECT_EQ(onDisk().start, "23:30");
    EXPECT_EQ(notice(), "");
}

TEST_F(SettingsViewTest, SaveWithAnEmptyCodeFieldKeepsTheCodeInForce) {
    writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash("1234") + R"("})");
    open();
    host->setText("Message", "Lights out");
    ASSERT_TRUE(host->press("Save"));

    EXPECT_EQ(notice(), "Saved");
    EXPECT_EQ(onDisk().message, "Lights out");
    EXPECT_TRUE(onDisk().accepts("1234"));
}

TEST_F(SettingsViewTest, SaveWithoutAnyCodeStoresNone) {
    open();
    ASSERT_TRUE(host->press("Save"));
    EXPECT_EQ(onDisk(), SleepConfig{});
    EXPECT_EQ(onDisk().passcodeSHA256, "");
}

TEST_F(SettingsViewTest, SaveWithATypedCodeStoresOnlyItsDigest) {
    writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash("1234") + R"("})");
    open();
    const std::string code = "Night owl 42 ";
    ASSERT_TRUE(host->setText("New passcode (blank keeps current)", code));
    EXPECT_EQ(view->passcode(), code);
    ASSERT_TRUE(host->press("Save"));

    EXPECT_EQ(notice(), "Saved");
    EXPECT_EQ(row(SettingsView::PasscodeRow).value, "");
    EXPECT_EQ(onDisk().passcodeSHA256, SleepConfig::hash(code));
    EXPECT_TRUE(onDisk().accepts(code));
    EXPECT_FALSE(onDisk().accepts("1234"));
    EXPECT_EQ(fileText().find("Night owl"), std::string::npos);
    EXPECT_TRUE(desktop.console().outputLines().empty());
    EXPECT_TRUE(desktop.console().errorLines().empty());

    // Saving again with nothing changed writes the same content and says so again.
    const std::string first = fileText();
    ASSERT_TRUE(host->press("Save"));
    EXPECT_EQ(fileText(), first);
    EXPECT_EQ(notice(), "Saved");
}

TEST_F(SettingsViewTest, TheLocationIsWorkedOutAtEachSave) {
    int asked = 0;
    std::unique_ptr<SettingsView> moving = std::make_unique<SettingsView>(
        [&] { return folder / ("config" + std::to_string(++asked) + ".json"); },
        desktop.loginItemService(), desktop.windowSystem());
    moving->save();
    moving->save();
    EXPECT_TRUE(fs::exists(folder / "config2.json"));
    EXPECT_TRUE(fs::exists(folder / "config3.json"));
}

// Ways of making the configuration location unwritable, even for root.
struct Obstacle {
    const char* name;
    void (*place)(const fs::path& configPath);
    void (*clear)(const fs::path& configPath);
};

const Obstacle obstacles[] = {
    {"a folder where the file must be",
     [](const fs::path& path) { fs::create_directories(path / "inside"); },
     [](const fs::path& path) { fs::remove_all(path); }},
    {"a file where the folder must be",
     [](const fs::path& path) { TemporaryFolder::write(path.parent_path(), "in the way"); },
     [](const fs::path& path) { fs::remove(path.parent_path()); }},
};

TEST_F(SettingsViewTest, AFailedSaveShowsTheDescriptionAndKeepsTheTypedCode) {
    for (const auto& obstacle : obstacles) {
        SCOPED_TRACE(obstacle.name);
        obstacle.place(configPath);
        open();
        host->setText("Message", "Unsaved");
        host->setText("New passcode (blank keeps current)", "4321");
        ASSERT_TRUE(host->press("Save"));

        EXPECT_NE(notice(), "Saved");
        EXPECT_NE(notice().find(configPath.parent_path().string()), std::string::npos) << notice();
        EXPECT_EQ(notice().find("4321"), std::string::npos);
        EXPECT_EQ(row(SettingsView::PasscodeRow).value, "4321");
        EXPECT_EQ(row(SettingsView::MessageRow).value, "Unsaved");

        // Once the way is clear, pressing Save again writes the same content.
        obstacle.clear(configPath);
        ASSERT_TRUE(host->press("Save"));
        EXPECT_EQ(notice(), "Saved");
        EXPECT_TRUE(onDisk().accepts("4321"));
        EXPECT_EQ(onDisk().message, "Unsaved");
        fs::remove_all(configPath.parent_path());
    }
}

TEST_F(SettingsViewTest, ClearingTheCodeAfterAFailedSaveKeepsTheCodeInForce) {
    writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash("1234") + R"("})");
    open();
    fs::remove(configPath);
    fs::create_directory(configPath);
    host->setText("New passcode (blank keeps current)", "4321");
    host->press("Save");
    ASSERT_NE(notice(), "Saved");

    // The user gives up on the new code: the blank field keeps the current one.
    host->setText("New passcode (blank keeps current)", "");
    fs::remove(configPath);
    ASSERT_TRUE(host->press("Save"));
    EXPECT_TRUE(onDisk().accepts("1234"));
    EXPECT_FALSE(onDisk().accepts("4321"));
}

TEST_F(SettingsViewTest, ShowingTheSameFormAgainKeepsEditsCodeAndNotice) {
    open();
    host->setText("Message", "Saved one");
    host->press("Save");
    host->setText("Message", "Not saved yet");
    host->setText("New passcode (blank keeps current)", "typed");
    host->step(SettingsView::GraceRow, +1);
    // Editing does not clear the notice.
    EXPECT_EQ(notice(), "Saved");

    writeConfig(R"({"message": "Changed elsewhere"})");
    hostView.reset();
    showAgain();

    EXPECT_EQ(row(SettingsView::MessageRow).value, "Not saved yet");
    EXPECT_EQ(row(SettingsView::PasscodeRow).value, "typed");
    EXPECT_EQ(row(SettingsView::GraceRow).text, "Grace: 6 minutes");
    EXPECT_EQ(notice(), "Saved");
}

TEST_F(SettingsViewTest, SteppingStaysWithinOneToOneHundredEighty) {
    struct Case {
        std::int64_t loaded;
        int direction;
        std::int64_t expected;
    };
    const Case cases[] = {
        {5, +1, 6},     {5, -1, 4},     {1, -1, 1},     {2, -1, 1},     {180, +1, 180},
        {179, +1, 180}, {180, -1, 179}, {250, +1, 250}, {250, -1, 180}, {181, -1, 180},
    };
    for (const auto& c : cases) {
        writeConfig(R"({"graceMinutes": )" + std::to_string(c.loaded) + "}");
        open();
        ASSERT_TRUE(host->step(SettingsView::GraceRow, c.direction));
        EXPECT_EQ(row(SettingsView::GraceRow).number, c.expected)
            << c.loaded << " stepped " << c.direction;
        EXPECT_EQ(row(SettingsView::GraceRow).text,
                  "Grace: " + std::to_string(c.expected) + " minutes");
    }
    writeConfig(R"({"graceMinutes": 2})");
    open();
    host->step(SettingsView::GraceRow, -1);
    EXPECT_EQ(row(SettingsView::GraceRow).text, "Grace: 1 minutes");
}

TEST_F(SettingsViewTest, ALoadedGraceAboveTheStepperRangeSurvivesAnUnchangedSave) {
    writeConfig(R"({"graceMinutes": 600})");
    open();
    EXPECT_EQ(row(SettingsView::GraceRow).text, "Grace: 600 minutes");
    EXPECT_EQ(row(SettingsView::GraceRow).number, 600);
    EXPECT_TRUE(saveEnabled());
    host->setText("Message", "Long nap");
    ASSERT_TRUE(host->press("Save"));
    EXPECT_EQ(onDisk().graceMinutes, 600);
}

TEST_F(SettingsViewTest, ImportingANonJsonFileGivesTheDefaultsAndWritesNothing) {
    writeConfig(R"({"start": "22:00", "message": "Mine"})");
    const std::string before = fileText();
    const fs::path chosen = folder / "notes.txt";
    TemporaryFolder::write(chosen, "this is not json");
    desktop.windowSystem().setOpenPanelAnswer(chosen);
    open();
    host->setText("Wake time (HH:mm)", "");

    ASSERT_TRUE(host->press("Import config.json\u2026"));

    ASSERT_EQ(desktop.windowSystem().openPanels().size(), 1u);
    EXPECT_EQ(desktop.windowSystem().openPanels()[0].canChooseDirectories, false);
    EXPECT_EQ(desktop.windowSystem().openPanels()[0].runs, 1);
    EXPECT_EQ(view->config(), SleepConfig{});
    EXPECT_EQ(notice(), imported);
    // An imported configuration always passes validation.
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(TemporaryFolder::read(chosen), "this is not json");
}

TEST_F(SettingsViewTest, ImportReplacesEveryFieldAndKeepsTheRest) {
    writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash("1234") + R"(", "message": "Old"})");
    const fs::path chosen = folder / "other.json";
    TemporaryFolder::write(chosen, R"({"start": "21:45", "end": "25:00", "graceMinutes": 0,
                                      "message": "Imported message"})");
    desktop.windowSystem().setOpenPanelAnswer(chosen);
    desktop.loginItemService().setStatus(LoginItemStatus::Enabled);
    open();
    host->setText("New passcode (blank keeps current)", "kept");
    host->press("Import config.json\u2026");

    EXPECT_EQ(view->config().start, "21:45");
    EXPECT_EQ(view->config().end, "08:00");
    EXPECT_EQ(view->config().graceMinutes, 5);
    EXPECT_EQ(view->config().message, "Imported message");
    EXPECT_EQ(view->config().passcodeSHA256, "");
    EXPECT_EQ(row(SettingsView::PasscodeRow).value, "kept");
    EXPECT_TRUE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(desktop.loginItemService().registerCalls(), 0);

    // The typed code's digest replaces the imported one on Save.
    ASSERT_TRUE(host->press("Save"));
    EXPECT_TRUE(onDisk().accepts("kept"));
    EXPECT_EQ(onDisk().message, "Imported message");
}

TEST_F(SettingsViewTest, ImportingAFileWithoutADigestThenSavingStoresNoCode) {
    writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash("1234") + R"("})");
    const fs::path chosen = folder / "nocode.json";
    TemporaryFolder::write(chosen, R"({"message": "No code here"})");
    desktop.windowSystem().setOpenPanelAnswer(chosen);
    open();
    host->press("Import config.json\u2026");
    ASSERT_TRUE(host->press("Save"));

    EXPECT_EQ(onDisk().passcodeSHA256, "");
    EXPECT_FALSE(onDisk().accepts("1234"));
    EXPECT_EQ(onDisk().message, "No code here");
    EXPECT_EQ(notice(), "Saved");
}

TEST_F(SettingsViewTest, ACancelledImportChangesNothing) {
    open();
    host->setText("Message", "Edited");
    host->press("Save");
    host->setText("Bedtime (HH:mm)", "21:00");
    desktop.windowSystem().setOpenPanelAnswer(std::nullopt);
    const SleepConfig before = view->config();

    ASSERT_TRUE(host->press("Import config.json\u2026"));
    EXPECT_EQ(desktop.windowSystem().openPanels().size(), 1u);
    EXPECT_EQ(view->config(), before);
    EXPECT_EQ(notice(), "Saved");
}

TEST_F(SettingsViewTest, TurningTheToggleOnOrOffRegistersAndLeavesTheNoticeAlone) {
    open();
    host->press("Save");
    auto& loginItems = desktop.loginItemService();

    ASSERT_TRUE(host->setOn(SettingsView::LoginRow, true));
    EXPECT_TRUE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(loginItems.registerCalls(), 1);
    EXPECT_EQ(loginItems.status(), LoginItemStatus::Enabled);

    ASSERT_TRUE(host->setOn(SettingsView::LoginRow, false));
    EXPECT_FALSE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(loginItems.unregisterCalls(), 1);
    EXPECT_EQ(loginItems.status(), LoginItemStatus::NotRegistered);

    // The status is read only when the form is built, never after a success.
    EXPECT_EQ(loginItems.statusCalls(), 3);
    EXPECT_EQ(notice(), "Saved");

    // A value that does not change runs nothing.
    view->setLogin(false);
    EXPECT_EQ(loginItems.registerCalls() + loginItems.unregisterCalls(), 2);
}

TEST_F(SettingsViewTest, AFailedRegistrationIsShownAndTheToggleFollowsTheStatus) {
    auto& loginItems = desktop.loginItemService();
    loginItems.setRegisterFailure("Could not write the autostart entry");
    open();

    host->setOn(SettingsView::LoginRow, true);
    EXPECT_EQ(notice(), "Could not write the autostart entry");
    EXPECT_FALSE(row(SettingsView::LoginRow).on);
    // The correction runs the handler once more, for off, which succeeds quietly.
    EXPECT_EQ(loginItems.registerCalls(), 1);
    EXPECT_EQ(loginItems.unregisterCalls(), 1);
}

TEST_F(SettingsViewTest, AFailedRegistrationOfAnEnabledItemKeepsTheToggleOn) {
    auto& loginItems = desktop.loginItemService();
    open();
    loginItems.setStatus(LoginItemStatus::Enabled);
    loginItems.setRegisterFailure("Already there, but could not update it");

    host->setOn(SettingsView::LoginRow, true);
    EXPECT_EQ(notice(), "Already there, but could not update it");
    EXPECT_TRUE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(loginItems.registerCalls(), 1);
    EXPECT_EQ(loginItems.unregisterCalls(), 0);
}

TEST_F(SettingsViewTest, AFailedUnregistrationTurnsTheToggleBackOnAndRegistersAgain) {
    auto& loginItems = desktop.loginItemService();
    loginItems.setStatus(LoginItemStatus::Enabled);
    loginItems.setUnregisterFailure("Could not remove the autostart entry");
    open();

    host->setOn(SettingsView::LoginRow, false);
    EXPECT_EQ(notice(), "Could not remove the autostart entry");
    EXPECT_TRUE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(loginItems.unregisterCalls(), 1);
    EXPECT_EQ(loginItems.registerCalls(), 1);
}

TEST_F(SettingsViewTest, ADoubleFailureShowsTheSecondDescription) {
    auto& loginItems = desktop.loginItemService();
    loginItems.setRegisterFailure("first");
    loginItems.setUnregisterFailure("second");
    open();

    host->setOn(SettingsView::LoginRow, true);
    EXPECT_EQ(notice(), "second");
    EXPECT_FALSE(row(SettingsView::LoginRow).on);
    EXPECT_EQ(loginItems.registerCalls(), 1);
    EXPECT_EQ(loginItems.unregisterCalls(), 1);
}

// A login item that fails every request and then reports the opposite of what was asked (it gives
// in after ten calls, so a form that keeps bouncing fails the test instead of hanging it).
class ContraryLoginItem final : public platform::LoginItemService {
public:
    LoginItemStatus status() const override { return status_; }
    std::optional<platform::PlatformError> registerItem() override {
        if (++calls > 10) {
            return std::nullopt;
        }
        status_ = LoginItemStatus::NotRegistered;
        return platform::PlatformError{"register " + std::to_string(calls)};
    }
    std::optional<platform::PlatformError> unregisterItem() override {
        if (++calls > 10) {
            return std::nullopt;
        }
        status_ = LoginItemStatus::Enabled;
        return platform::PlatformError{"unregister " + std::to_string(calls)};
    }
    int calls = 0;

private:
    LoginItemStatus status_ = LoginItemStatus::NotRegistered;
};

TEST_F(SettingsViewTest, AContraryPlatformCannotBounceTheToggleForever) {
    ContraryLoginItem contrary;
    SettingsView form([this] { return configPath; }, contrary, desktop.windowSystem());

    form.setLogin(true);
    EXPECT_EQ(contrary.calls, 2);
    EXPECT_EQ(form.notice(), "unregister 2");
    // The toggle shows what the platform reports last.
    EXPECT_TRUE(form.login());
}

} // namespace
} // namespace vesperlock
