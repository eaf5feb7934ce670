/*
 * Tests a settings form that loads a sleep configuration from a path supplied by a callable, holds
 * edits in memory, validates them on every change and writes them only on save. It also covers
 * importing a file picked through a chooser callback and a launch-at-login switch backed by a
 * login item. The fixture builds the form over a temporary folder with a counting chooser and a
 * fake login item, and open() must run before any test touches `view`. Each test drives setters,
 * then checks canSave(), notice(), the in-memory config and the file on disk. The autostart
 * subclass repeats the switch tests against the real desktop-entry login item.
 */
#include "settings/SettingsView.h"

#include "platform/xdg/AutostartLoginItem.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/FakeLoginItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vesperlock {
namespace {

namespace fs = std::filesystem;
using platform::xdg::AutostartLoginItem;
using test::CapturedOutput;
using test::FakeLoginItem;
using test::TemporaryFolder;

// The exact notice an import leaves, whether or not the chosen file parsed.
const std::string imported = "Imported. Save to apply.";
// The notice after saving the default times.
const std::string saved = "Saved: bedtime 23:30\u201308:00";

// A settings form over a configuration file in a temporary folder, with a file chooser that
// answers what the test sets and counts how often it was asked.
class SettingsViewTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    // Kept one folder below the temporary root, so tests can show that opening creates no folder
    // and that saving has to create it.
    fs::path configPath = folder / "Vesperlock" / "config.json";
    // Counts status reads and enable and disable calls. It starts switched off, as the first test
    // expects.
    FakeLoginItem loginItem;
    // An empty answer plays a cancelled choice.
    std::optional<fs::path> chooserAnswer;
    int chooserRuns = 0;
    // Held by pointer so open() can replace the form. The failure-script loop resets it before its
    // local login item is destroyed, because the form keeps a reference to the item.
    std::unique_ptr<SettingsView> view;

    // The lambda captures `this`, so each call reads chooserAnswer as it is at that moment and
    // adds one to chooserRuns.
    SettingsView::FileChooser chooser() {
        return [this] {
            ++chooserRuns;
            return chooserAnswer;
        };
    }
    // The location is passed as a callable rather than a path, so the form can ask for it again at
    // each save. A second open() destroys the previous form.
    SettingsView& open(platform::LoginItem& item) {
        view = std::make_unique<SettingsView>([this] { return configPath; }, item, chooser());
        return *view;
    }
    SettingsView& open() { return open(loginItem); }

    // The parent folder does not exist in a fresh temporary folder, so it is created before
    // writing.
    void writeConfig(const std::string& json) {
        fs::create_directories(configPath.parent_path());
        TemporaryFolder::write(configPath, json);
    }
    // Stores only the digest of the code, as the form does, so accepts() can later check the plain
    // code against it.
    void writeCode(const std::string& code) {
        writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash(code) + R"("})");
    }
    // Raw text, for byte-for-byte comparisons. onDisk() instead parses the file through
    // SleepConfig::load.
    std::string fileText() const { return TemporaryFolder::read(configPath); }
    SleepConfig onDisk() const { return SleepConfig::load(configPath); }
};

// ---------------------------------------------------------------------------------------------
// Opening

TEST_F(SettingsViewTest, FirstOpeningWithoutAFileShowsTheDefaults) {
    open();

    EXPECT_EQ(view->config(), SleepConfig{});
    EXPECT_EQ(view->passcode(), "");
    EXPECT_EQ(view->notice(), "");
    EXPECT_FALSE(view->login());
    EXPECT_TRUE(view->canSave());
    // Opening writes nothing, chooses nothing and asks the login item only its status.
    EXPECT_FALSE(fs::exists(configPath));
    EXPECT_FALSE(fs::exists(configPath.parent_path()));
    EXPECT_EQ(chooserRuns, 0);
    // One status read happens while opening; every later login() answer comes from the form's own
    // copy.
    EXPECT_EQ(loginItem.stateReads, 1);
    EXPECT_EQ(loginItem.enableCalls, 0);
    EXPECT_EQ(loginItem.disableCalls, 0);
}

TEST_F(SettingsViewTest, OpeningReadsTheFileAndTheLoginStatusOnce) {
    writeConfig(R"({"start": "22:15", "end": "6:5", "graceMinutes": 12, "message": "Bed",
                    "passcodeSHA256": "ABC"})");
    loginItem.setState(true);
    open();

    EXPECT_EQ(view->config().start, "22:15");
    // A one-digit hour and minute such as "6:5" is kept as written, not padded.
    EXPECT_EQ(view->config().end, "6:5");
    EXPECT_EQ(view->config().graceMinutes, 12);
    EXPECT_EQ(view->config().message, "Bed");
    // The stored digest is lowercased on load, so "ABC" reads back as "abc".
    EXPECT_EQ(view->config().passcodeSHA256, "abc");
    EXPECT_TRUE(view->login());

    // Later changes by other means are not picked up while the form lives.
    writeConfig(R"({"start": "21:00"})");
    loginItem.setState(false);
    view->setMessage("Bed now");
    EXPECT_EQ(view->config().start, "22:15");
    EXPECT_EQ(view->config().message, "Bed now");
    EXPECT_TRUE(view->login());
    // Still one read, so login() kept the value from opening even though the fake now reports off.
    EXPECT_EQ(loginItem.stateReads, 1);
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(SettingsViewTest, SaveFollowsEveryKeystrokeOfTheValidation) {
    open();
    // `set` points to a string setter taken by value. `field` only labels a failing expectation.
    struct Step {
        void (SettingsView::*set)(std::string);
        const char* field;
        const char* text;
        bool valid;
    };
    // Rows are cumulative: each row leaves its text in the form, so later rows are judged with the
    // earlier fields set. For example, once the bedtime "22:1" passes, an empty wake time alone
    // makes the form invalid. An empty passcode is valid because it means keeping the current
    // code.
    const Step steps[] = {
        {&SettingsView::setStart, "bedtime", "", false},
        {&SettingsView::setStart, "bedtime", "2", false},
        {&SettingsView::setStart, "bedtime", "22", false},
        {&SettingsView::setStart, "bedtime", "22:", false},
        {&SettingsView::setStart, "bedtime", "22:1", true},
        {&SettingsView::setStart, "bedtime", "22:15", true},
        {&SettingsView::setEnd, "wake time", "", false},
        {&SettingsView::setEnd, "wake time", "24:00", false},
        {&SettingsView::setEnd, "wake time", "07:00", true},
        {&SettingsView::setMessage, "message", "", false},
        {&SettingsView::setMessage, "message", " ", true},
        {&SettingsView::setPasscode, "passcode", "", true},
    };
    for (const auto& step : steps) {
        (view.get()->*step.set)(step.text);
        EXPECT_EQ(view->canSave(), step.valid) << step.field << " = '" << step.text << "'";
    }
    // A one-space message is saved as it is.
    view->save();
    // The saved notice puts an en dash between bedtime and wake time.
    EXPECT_EQ(view->notice(), "Saved: bedtime 22:15\u201307:00");
    EXPECT_EQ(onDisk().message, " ");
    EXPECT_EQ(onDisk().start, "22:15");
    EXPECT_EQ(onDisk().end, "07:00");
}

TEST_F(SettingsViewTest, ADaysFieldsFollowTheValidationAndEmptyMeansEveryDay) {
    using std::chrono::Saturday;
    using std::chrono::Sunday;
    open();
    struct Step {
        void (SettingsView::*set)(std::chrono::weekday, std::string);
        std::chrono::weekday day;
        const char* text;
        bool valid;
        // The per-day entry expected after the step, as start, end and whether the day is off.
        DaySchedule expected;
    };
    const Step steps[] = {
        {&SettingsView::setDayStart, Saturday, "0", false, {"0", std::nullopt, false}},
        {&SettingsView::setDayStart, Saturday, "00:30", true, {"00:30", std::nullopt, false}},
        {&SettingsView::setDayEnd, Saturday, "10:", false, {"00:30", "10:", false}},
        {&SettingsView::setDayEnd, Saturday, "10:00", true, {"00:30", "10:00", false}},
        {&SettingsView::setDayStart, Sunday, "late", false, {"late", std::nullopt, false}},
        {&SettingsView::setDayStart, Sunday, "", true, {}},
    };
    for (const Step& step : steps) {
        (view.get()->*step.set)(step.day, step.text);
        EXPECT_EQ(view->canSave(), step.valid) << step.text;
        // Invalid text such as "0" or "late" is still stored as typed; only canSave() reflects the
        // error. An empty start on Sunday resets that day to the default entry.
        EXPECT_EQ(view->config().day(step.day), step.expected) << step.text;
    }
    view->setDayOff(Sunday, true);
    view->save();
    // Only days that differ from the general times are listed after them, in weekday order.
    EXPECT_EQ(view->notice(),
              "Saved: bedtime 23:30\u201308:00; Saturday 00:30\u201310:00; Sunday off");
    EXPECT_EQ(onDisk(), view->config());
    EXPECT_EQ(onDisk().day(Saturday), (DaySchedule{"00:30", "10:00", false}));
    EXPECT_TRUE(onDisk().day(Sunday).off);

    // Back to every day: the file has its five keys again.
    view->setDayStart(Saturday, "");
    view->setDayEnd(Saturday, "");
    view->setDayOff(Sunday, false);
    view->save();
    EXPECT_EQ(view->notice(), saved);
    // With every day back on the general times, no "days" key is written at all.
    EXPECT_EQ(fileText().find("days"), std::string::npos) << fileText();
}

TEST_F(SettingsViewTest, SaveNeverWritesAnInvalidRecord) {
    writeConfig(R"({"message": "Keep me"})");
    const std::string before = fileText();
    open();
    view->setStart("late");
    ASSERT_FALSE(view->canSave());

    view->save();
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(onDisk().message, "Keep me");
    // The untouched file had no start, so loading fills in the default 23:30.
    EXPECT_EQ(onDisk().start, "23:30");
    // A refused save leaves the notice empty rather than reporting an error.
    EXPECT_EQ(view->notice(), "");
}

TEST_F(SettingsViewTest, SaveWithAnEmptyCodeFieldKeepsTheCodeInForce) {
    writeCode("1234");
    open();
    view->setMessage("Lights out");
    view->save();

    EXPECT_EQ(view->notice(), saved);
    EXPECT_EQ(onDisk().message, "Lights out");
    // The blank field keeps the digest loaded at opening.
    EXPECT_TRUE(onDisk().accepts("1234"));
}

TEST_F(SettingsViewTest, SaveWithoutAnyCodeStoresNone) {
    open();
    view->save();
    EXPECT_EQ(onDisk(), SleepConfig{});
    // Fresh defaults carry no code, and saving with a blank field leaves it that way.
    EXPECT_EQ(onDisk().passcodeSHA256, "");
}

TEST_F(SettingsViewTest, SaveWithATypedCodeStoresOnlyItsDigest) {
    writeCode("1234");
    open();
    const std::string code = "Night owl 42 ";
    view->setPasscode(code);
    EXPECT_EQ(view->passcode(), code);
    {
        // Saving must print nothing to standard output or error while the typed code is in play.
        const CapturedOutput output;
        view->save();
        EXPECT_TRUE(output.outputLines().empty());
        EXPECT_TRUE(output.errorLines().empty());
    }

    EXPECT_EQ(view->notice(), saved);
    // A successful save clears the typed field; only the digest of the trailing-space code is
    // stored.
    EXPECT_EQ(view->passcode(), "");
    EXPECT_EQ(onDisk().passcodeSHA256, SleepConfig::hash(code));
    EXPECT_TRUE(onDisk().accepts(code));
    EXPECT_FALSE(onDisk().accepts("1234"));
    EXPECT_EQ(fileText().find("Night owl"), std::string::npos);

    // Saving again with nothing changed writes the same content and says so again.
    const std::string first = fileText();
    view->save();
    EXPECT_EQ(fileText(), first);
    EXPECT_EQ(view->notice(), saved);
}

// The callable is asked once at construction (config1) and once per save (config2, then config3).
// Opening writes nothing, so config1 never exists.
TEST_F(SettingsViewTest, TheLocationIsWorkedOutAtEachSave) {
    int asked = 0;
    SettingsView moving([&] { return folder / ("config" + std::to_string(++asked) + ".json"); },
                        loginItem, chooser());
    moving.save();
    moving.save();
    EXPECT_FALSE(fs::exists(folder / "config1.json"));
    EXPECT_TRUE(fs::exists(folder / "config2.json"));
    EXPECT_TRUE(fs::exists(folder / "config3.json"));
}

// Ways of making the configuration location unwritable, even for root.
struct Obstacle {
    const char* name;
    // Capture-less lambdas below convert to these plain function pointers.
    void (*place)(const fs::path& configPath);
    void (*clear)(const fs::path& configPath);
};

// The first obstacle makes the file path a non-empty folder; the second puts a regular file where
// the containing folder must be created.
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
        view->setMessage("Unsaved");
        view->setPasscode("4321");
        view->save();

        const std::string notice = view->notice();
        EXPECT_FALSE(notice.starts_with("Saved")) << notice;
        // The error text names the containing folder but must never echo the typed code.
        EXPECT_NE(notice.find(configPath.parent_path().string()), std::string::npos) << notice;
        EXPECT_EQ(notice.find("4321"), std::string::npos);
        EXPECT_EQ(view->passcode(), "4321");
        EXPECT_EQ(view->config().message, "Unsaved");
        // The failed attempt leaves the form's stored digest as it was, while the typed field
        // keeps "4321" for a retry.
        EXPECT_EQ(view->config().passcodeSHA256, "");

        // Once the way is clear, saving again writes the same content.
        obstacle.clear(configPath);
        view->save();
        EXPECT_EQ(view->notice(), saved);
        EXPECT_TRUE(onDisk().accepts("4321"));
        EXPECT_EQ(onDisk().message, "Unsaved");
        // Removing the folder lets the next obstacle start from a clean location.
        fs::remove_all(configPath.parent_path());
    }
}

TEST_F(SettingsViewTest, ClearingTheCodeAfterAFailedSaveKeepsTheCodeInForce) {
    writeCode("1234");
    open();
    // Putting a folder at the file path makes the next save fail after a successful open.
    fs::remove(configPath);
    fs::create_directory(configPath);
    view->setPasscode("4321");
    view->save();
    ASSERT_FALSE(view->notice().starts_with("Saved"));

    // The user gives up on the new code: the blank field keeps the current one.
    view->setPasscode("");
    // The file itself is gone at this point, so "1234" can only come from the digest the form
    // loaded when it opened.
    fs::remove(configPath);
    view->save();
    EXPECT_EQ(view->notice(), saved);
    EXPECT_TRUE(onDisk().accepts("1234"));
    EXPECT_FALSE(onDisk().accepts("4321"));
}

TEST_F(SettingsViewTest, EditingKeepsTheNoticeAndIgnoresTheFileOnDisk) {
    open();
    view->setMessage("Saved one");
    view->save();
    view->setMessage("Not saved yet");
    view->setPasscode("typed");
    view->setGrace(6);
    writeConfig(R"({"message": "Changed elsewhere"})");

    // Edits after a save leave its notice in place, and the outside write is ignored until the
    // next open.
    EXPECT_EQ(view->notice(), saved);
    EXPECT_EQ(view->config().message, "Not saved yet");
    EXPECT_EQ(view->passcode(), "typed");
    EXPECT_EQ(view->config().graceMinutes, 6);
}

// ---------------------------------------------------------------------------------------------
// The grace length

TEST_F(SettingsViewTest, AChosenGraceStaysWithinOneToOneHundredEighty) {
    // Pairs of chosen and kept minutes: values below 1 become 1 and values above 180 become 180.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 1}, {1, 1}, {42, 42}, {180, 180}, {249, 180},
    };
    open();
    for (const auto& [chosen, kept] : cases) {
        view->setGrace(chosen);
        EXPECT_EQ(view->config().graceMinutes, kept) << chosen;
    }
}

// Clamping happens only in setGrace: a loaded 600 passes validation and is written back unchanged.
TEST_F(SettingsViewTest, ALoadedGraceAboveTheRangeSurvivesAnUnchangedSave) {
    writeConfig(R"({"graceMinutes": 600})");
    open();
    EXPECT_EQ(view->config().graceMinutes, 600);
    EXPECT_TRUE(view->canSave());
    view->setMessage("Long nap");
    view->save();
    EXPECT_EQ(onDisk().graceMinutes, 600);
    EXPECT_EQ(onDisk().message, "Long nap");
}

// ---------------------------------------------------------------------------------------------
// Importing

TEST_F(SettingsViewTest, ImportingANonJsonFileGivesTheDefaultsAndWritesNothing) {
    writeConfig(R"({"start": "22:00", "message": "Mine"})");
    const std::string before = fileText();
    const fs::path chosen = folder / "notes.txt";
    TemporaryFolder::write(chosen, "this is not json");
    chooserAnswer = chosen;
    open();
    // An invalid wake time before the import shows that the import replaces it.
    view->setEnd("");

    view->importConfig();

    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(view->config(), SleepConfig{});
    EXPECT_EQ(view->notice(), imported);
    // An imported configuration always passes validation.
    EXPECT_TRUE(view->canSave());
    // Importing writes nothing; neither the configuration file nor the chosen file changes until
    // Save.
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(TemporaryFolder::read(chosen), "this is not json");
}

TEST_F(SettingsViewTest, ImportReplacesEveryFieldAndKeepsTheRest) {
    writeConfig(R"({"passcodeSHA256": ")" + SleepConfig::hash("1234") + R"(", "message": "Old"})");
    const fs::path chosen = folder / "other.json";
    TemporaryFolder::write(chosen, R"({"start": "21:45", "end": "25:00", "graceMinutes": 0,
                                      "message": "Imported message"})");
    chooserAnswer = chosen;
    loginItem.setState(true);
    open();
    view->setPasscode("kept");
    view->importConfig();

    EXPECT_EQ(view->config().start, "21:45");
    // The impossible "25:00" falls back to the default 08:00. An imported grace of 0 becomes 5,
    // not the 1 that setGrace would give.
    EXPECT_EQ(view->config().end, "08:00");
    EXPECT_EQ(view->config().graceMinutes, 5);
    EXPECT_EQ(view->config().message, "Imported message");
    // The imported file has no digest, so the form's digest becomes empty, while the typed field
    // and the login switch are untouched.
    EXPECT_EQ(view->config().passcodeSHA256, "");
    EXPECT_EQ(view->passcode(), "kept");
    EXPECT_TRUE(view->login());
    EXPECT_EQ(loginItem.enableCalls, 0);

    // The typed code's digest replaces the imported one on Save.
    view->save();
    EXPECT_TRUE(onDisk().accepts("kept"));
    EXPECT_FALSE(onDisk().accepts("1234"));
    EXPECT_EQ(onDisk().message, "Imported message");
}

// Unlike a blank field on its own, importing a file with no digest and then saving drops the old
// code.
TEST_F(SettingsViewTest, ImportingAFileWithoutADigestThenSavingStoresNoCode) {
    writeCode("1234");
    const fs::path chosen = folder / "nocode.json";
    TemporaryFolder::write(chosen, R"({"message": "No code here"})");
    chooserAnswer = chosen;
    open();
    view->importConfig();
    view->save();

    EXPECT_EQ(onDisk().passcodeSHA256, "");
    EXPECT_FALSE(onDisk().accepts("1234"));
    EXPECT_EQ(onDisk().message, "No code here");
    EXPECT_EQ(view->notice(), saved);
}

TEST_F(SettingsViewTest, ImportingAFileWithoutDaysBringsEveryDayBack) {
    writeConfig(R"({"days": {"sat": {"start": "00:30"}, "sun": {"off": true}}})");
    // As an earlier version wrote it.
    const fs::path chosen = folder / "older.json";
    // Keys are in alphabetical order with two-space indents and a trailing newline, which is the
    // layout the byte comparison below requires of save.
    TemporaryFolder::write(chosen, "{\n  \"end\": \"07:00\",\n  \"graceMinutes\": 5,\n"
                                   "  \"message\": \"Older\",\n  \"passcodeSHA256\": \"\",\n"
                                   "  \"start\": \"22:30\"\n}\n");
    chooserAnswer = chosen;
    open();
    // A per-day edit made before the import must be wiped by it too.
    view->setDayEnd(std::chrono::Monday, "09:00");
    view->importConfig();
    for (const DaySchedule& day : view->config().days) {
        EXPECT_FALSE(day.differs());
    }
    view->save();
    EXPECT_EQ(view->notice(), "Saved: bedtime 22:30\u201307:00");
    EXPECT_EQ(fileText(), TemporaryFolder::read(chosen));
}

TEST_F(SettingsViewTest, ACancelledImportChangesNothing) {
    open();
    view->setMessage("Edited");
    view->save();
    view->setStart("21:00");
    // An empty answer means the chooser was cancelled.
    chooserAnswer = std::nullopt;
    const SleepConfig before = view->config();

    view->importConfig();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(view->config(), before);
    // A cancelled import still counts one chooser run but keeps both the edits and the earlier
    // notice.
    EXPECT_EQ(view->notice(), saved);
}

TEST_F(SettingsViewTest, WithoutAChooserImportDoesNothing) {
    writeConfig(R"({"message": "Mine"})");
    // With no chooser at all, importConfig() must do nothing, without changing the form or its
    // notice.
    SettingsView form([this] { return configPath; }, loginItem, nullptr);
    form.importConfig();
    EXPECT_EQ(form.config().message, "Mine");
    EXPECT_EQ(form.notice(), "");
}

// ---------------------------------------------------------------------------------------------
// Launch at login

// The real autostart entry in a temporary configuration folder.
class SettingsViewAutostartTest : public SettingsViewTest {
protected:
    // A second temporary folder acting as the configuration home, separate from the one holding
    // config.json.
    TemporaryFolder configHome;
    AutostartLoginItem autostart{configHome.path(), "/usr/bin/vesperlock"};
    // Where the login item is expected to place its desktop entry.
    fs::path entry() const { return configHome / "autostart" / "vesperlock.desktop"; }
};

TEST_F(SettingsViewAutostartTest, TheSwitchWritesAndRemovesTheEntryAndLeavesTheNoticeAlone) {
    open(autostart);
    view->save();
    ASSERT_FALSE(view->login());

    view->setLogin(true);
    EXPECT_TRUE(view->login());
    EXPECT_TRUE(fs::is_regular_file(entry()));
    EXPECT_TRUE(autostart.isEnabled());

    view->setLogin(false);
    EXPECT_FALSE(view->login());
    EXPECT_FALSE(fs::exists(entry()));
    // Switching does not replace the notice left by the earlier save.
    EXPECT_EQ(view->notice(), saved);
}

// An entry made before opening is picked up by the single status read at construction.
TEST_F(SettingsViewAutostartTest, AnExistingEntryTurnsTheSwitchOn) {
    ASSERT_EQ(autostart.setEnabled(true), std::nullopt);
    open(autostart);
    EXPECT_TRUE(view->login());
    view->setLogin(false);
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(SettingsViewAutostartTest, AValueThatDoesNotChangeRunsNothing) {
    open(autostart);
    // Registered behind the form's back: switching off again must not remove it.
    ASSERT_EQ(autostart.setEnabled(true), std::nullopt);
    // The form still believes the switch is off, so asking for off runs no request and the entry
    // stays.
    view->setLogin(false);
    EXPECT_TRUE(fs::exists(entry()));
    EXPECT_EQ(view->notice(), "");
}

TEST_F(SettingsViewAutostartTest, AnUnwritableEntryIsShownAndTheSwitchStaysOff) {
    // A file where the autostart folder must be.
    TemporaryFolder::write(configHome / "autostart", "in the way");
    open(autostart);

    view->setLogin(true);
    EXPECT_FALSE(view->login());
    // The failure text names the blocked autostart path, and the switch shows off.
    EXPECT_NE(view->notice().find((configHome / "autostart").string()), std::string::npos)
        << view->notice();
    // The correction for off succeeds quietly and leaves the obstacle alone.
    EXPECT_EQ(TemporaryFolder::read(configHome / "autostart"), "in the way");
}

// After successful requests the form trusts them and does not read the status again.
TEST_F(SettingsViewTest, SuccessfulSwitchesDoNotReadTheStatusAgain) {
    open();
    view->setLogin(true);
    view->setLogin(false);
    EXPECT_EQ(loginItem.stateReads, 1);
    EXPECT_EQ(loginItem.enableCalls, 1);
    EXPECT_EQ(loginItem.disableCalls, 1);
}

TEST_F(SettingsViewTest, AFailedSwitchIsShownAndTheSwitchFollowsTheReportedStatus) {
    struct Script {
        const char* name;
        bool atOpening;
        bool beforeSwitching;
        std::optional<std::string> enableFailure;
        std::optional<std::string> disableFailure;
        bool switchTo;
        std::string notice;
        bool shown;
        int registers;
        int unregisters;
    };
    // Each script is traced through the same rule. After a failed request the form reads the
    // status, and if it differs from what was asked, it requests the reported state once. For
    // example, "registration fails" reads off after the failed enable, so it calls disable once.
    // The notice keeps the last error, as "both fail" shows with "second".
    const Script scripts[] = {
        // The correction runs once more, for off, which succeeds quietly.
        {"registration fails", false, false, "Could not write the autostart entry", std::nullopt,
         true, "Could not write the autostart entry", false, 1, 1},
        {"registration of an enabled item fails", false, true,
         "Already there, but could not update it", std::nullopt, true,
         "Already there, but could not update it", true, 1, 0},
        {"unregistration fails", true, true, std::nullopt, "Could not remove the autostart entry",
         false, "Could not remove the autostart entry", true, 1, 1},
        {"both fail", false, false, "first", "second", true, "second", false, 1, 1},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        FakeLoginItem item;
        item.setState(script.atOpening);
        open(item);
        item.setState(script.beforeSwitching);
        item.enableFailure = script.enableFailure;
        item.disableFailure = script.disableFailure;

        view->setLogin(script.switchTo);
        EXPECT_EQ(view->notice(), script.notice);
        EXPECT_EQ(view->login(), script.shown);
        EXPECT_EQ(item.enableCalls, script.registers);
        EXPECT_EQ(item.disableCalls, script.unregisters);
        // The form holds a reference to `item`, which dies at the end of this iteration, so the
        // form goes first.
        view.reset();
    }
}

// A login item that fails every request and then reports the opposite of what was asked (it gives
// in after ten calls, so a form that keeps bouncing fails the test instead of hanging it).
class ContraryLoginItem final : public platform::LoginItem {
public:
    bool isEnabled() const override { return enabled_; }
    std::optional<Error> setEnabled(bool enabled) override {
        // Past ten calls it reports success without changing state, which bounds a form that keeps
        // retrying.
        if (++calls > 10) {
            return std::nullopt;
        }
        // Each request leaves the opposite of what was asked, so any status read after a failure
        // always disagrees with the request.
        enabled_ = !enabled;
        // The call number in the message shows which request produced the notice.
        return Error{(enabled ? "register " : "unregister ") + std::to_string(calls)};
    }
    int calls = 0;

private:
    bool enabled_ = false;
};

TEST_F(SettingsViewTest, AContraryPlatformCannotBounceTheSwitchForever) {
    ContraryLoginItem contrary;
    open(contrary);

    view->setLogin(true);
    // One request and one correction: the correction's failure does not start another round.
    EXPECT_EQ(contrary.calls, 2);
    EXPECT_EQ(view->notice(), "unregister 2");
    // The switch shows what the platform reports last.
    EXPECT_TRUE(view->login());
}

} // namespace
} // namespace vesperlock
