/*
 * Drives the real settings window over a settings view, a fake login item and a file chooser that
 * answers with whatever the test has put in chooserAnswer, using Qt's test helpers to send keys
 * and mouse clicks. The fixture builds the view and then the window, shows it and waits until it
 * is active. Its helpers find widgets by object name and record a failure when one is missing. The
 * tests cover the form's rows, labels, spoken names and tab order, the window's sizing, and day
 * rows by locale. They also cover the validation that enables Save, the grace range, saving,
 * importing, the login checkbox, and the real file dialog answered from a timer. A locale must be
 * set before open(), because the form reads it when it is built.
 */
#include "settings/SettingsWindow.h"

#include "tests/core/TemporaryFolder.h"
#include "tests/support/FakeLoginItem.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Failures print a QString as its text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vesperlock {
namespace {

namespace fs = std::filesystem;
using test::FakeLoginItem;
using test::TemporaryFolder;

// What a widget shows as its text.
QString shownText(const QWidget* widget) {
    // The casts are tried in turn and the first widget type that matches gives the text.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    // displayText rather than text, so a masked field yields its mask characters and not what was
    // typed.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->displayText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    // A spin box's text includes its prefix and suffix, which is why the tables expect "Grace: 5
    // minutes" and not "5".
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return spin->text();
    }
    // Any other widget type yields an empty string.
    return {};
}

// What a screen reader announces as the widget's name.
QString accessibleName(QWidget* widget) {
    // No accessible interface gives an empty name rather than a null dereference.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// Sets the default locale for the lifetime of the object.
class ScopedLocale {
public:
    // previous_ is initialised before this body runs, so it holds the default that was in force
    // before the change, and the destructor puts that default back.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    // Not copyable, so the old default is restored exactly once.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

// The real window over a settings form on a configuration file in a temporary folder; the file
// chooser answers what the test sets.
class SettingsWindowTest : public ::testing::Test {
protected:
    // Declared before configPath, whose initialiser reads it.
    TemporaryFolder folder;
    // The "Vesperlock" folder does not exist until writeConfig creates it, so a test that writes
    // nothing opens the form without a file.
    fs::path configPath = folder / "Vesperlock" / "config.json";
    FakeLoginItem loginItem;
    // Read by the view's chooser each time it is asked, so a test may set it before or after
    // open().
    std::optional<fs::path> chooserAnswer;
    // Declared before window, so members are destroyed window first and the window never outlives
    // the view it refers to.
    std::unique_ptr<SettingsView> view;
    std::unique_ptr<SettingsWindow> window;

    // The old window goes first, because it refers to the view that is about to be replaced.
    SettingsWindow& open(platform::LoginItem& item) {
        window.reset();
        // Both lambdas capture this and read configPath and chooserAnswer at call time, not when
        // the view is built.
        view = std::make_unique<SettingsView>([this] { return configPath; }, item,
                                              [this] { return chooserAnswer; });
        window = std::make_unique<SettingsWindow>(*view);
        window->show();
        window->activateWindow();
        // Key events only reach the focused widget of an active window; EXPECT rather than ASSERT
        // because the helper returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // Uses the fixture's own login item, which lives as long as the test.
    SettingsWindow& open() { return open(loginItem); }

    void writeConfig(const std::string& json) {
        // The parent folder has to exist before the file can be written into it.
        fs::create_directories(configPath.parent_path());
        TemporaryFolder::write(configPath, json);
    }
    // A missing widget is recorded as a failure naming it, and null is returned.
    template <typename Widget = QWidget> Widget* find(const char* name) const {
        auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QSpinBox* grace() const { return find<QSpinBox>("graceSpin"); }
    QPushButton* save() const { return find<QPushButton>("saveButton"); }
    std::string notice() const { return find<QLabel>("noticeLabel")->text().toStdString(); }

    // Replaces a field's text as a user would: select everything, then type.
    static void retype(QLineEdit* edit, const QString& typed) {
        // Ctrl+A selects the whole text, so typing then replaces it, and Backspace with nothing to
        // type clears it.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(edit, typed);
        }
    }
    // Near the left end, where a wide checkbox has its box.
    static void click(QAbstractButton* button) {
        // The point lies one half-height from the left edge and halfway down; for a button 20
        // pixels tall that is (10, 10).
        const int middle = button->height() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(middle, middle));
    }
};

// ---------------------------------------------------------------------------------------------
// The form

TEST_F(SettingsWindowTest, TheFormShowsAndNamesEveryRowInOrder) {
    // The rows are listed top to bottom; only Saturday stands in for the seven day rows.
    open();
    struct Row {
        const char* name;
        // The form's label beside the widget; empty where the row has none.
        QString label;
        QString text;
        // What a screen reader calls it: the label where there is one.
        QString spoken;
    };
    const Row rows[] = {
        {"headlineLabel", "", "A little friction. A better tomorrow.",
         "A little friction. A better tomorrow."},
        {"startEdit", "Bedtime (HH:mm)", "23:30", "Bedtime (HH:mm)"},
        {"endEdit", "Wake time (HH:mm)", "08:00", "Wake time (HH:mm)"},
        {"daysLabel", "", "Different times on some days", "Different times on some days"},
        {"daysRuleLabel", "",
         "Empty fields follow every day. A bedtime after midnight goes on the next day's row: "
         "00:30 on Friday night is Saturday's start.",
         "Empty fields follow every day. A bedtime after midnight goes on the next day's row: "
         "00:30 on Friday night is Saturday's start."},
        {"dayStart_sat", "", "", "Saturday bedtime"},
        {"dayEnd_sat", "", "", "Saturday wake time"},
        {"dayOff_sat", "", "Off", "Saturday off"},
        {"graceSpin", "", "Grace: 5 minutes", "Grace period"},
        {"messageEdit", "Message", "Time to sleep", "Message"},
        {"passcodeEdit", "New passcode (blank keeps current)", "",
         "New passcode (blank keeps current)"},
        {"loginCheck", "", "Launch at login", "Launch at login"},
        {"importButton", "", "Import config.json\u2026", "Import config.json\u2026"},
        {"saveButton", "", "Save", "Save"},
        {"noticeLabel", "", "", ""},
        {"footerLabel", "", "You can always quit from the tray menu or press Ctrl+Q.",
         "You can always quit from the tray menu or press Ctrl+Q."},
    };
    // The window's first form layout; every row below is looked up in it.
    auto* form = window->findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    // Starts at -1 so the first widget's row always passes the ordering check.
    int previousRow = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = find(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(shownText(widget), row.text);
        EXPECT_EQ(accessibleName(widget), row.spoken);

        // The widget's row, for a widget in a row of buttons or the days' grid its layout's row.
        int formRow = -1;
        QFormLayout::ItemRole role{};
        // getWidgetPosition leaves formRow at -1 when the widget is not itself a field of the
        // form.
        form->getWidgetPosition(widget, &formRow, &role);
        if (formRow < 0) {
            // In that case the spanning rows are searched for a nested layout, such as the button
            // row or the days' grid, that holds the widget directly.
            for (int i = 0; i < form->rowCount() && formRow < 0; ++i) {
                QLayoutItem* item = form->itemAt(i, QFormLayout::SpanningRole);
                if (item != nullptr && item->layout() != nullptr &&
                    item->layout()->indexOf(widget) >= 0) {
                    formRow = i;
                }
            }
        }
        // GE rather than GT, because several widgets share one form row, such as those in the
        // button row or the days' grid.
        EXPECT_GE(formRow, previousRow);
        previousRow = formRow;
        // labelForField gives null for a widget with no label beside it, which compares as an
        // empty string.
        const auto* label = qobject_cast<QLabel*>(form->labelForField(widget));
        EXPECT_EQ(label != nullptr ? label->text() : QString(), row.label);
    }
}

TEST_F(SettingsWindowTest, TabVisitsTheControlsInReadingOrder) {
    // Germany's week starts on Monday, so the day rows come in a known order.
    const ScopedLocale monday(QLocale(QLocale::German, QLocale::Germany));
    open();
    const char* order[] = {
        "startEdit",   "endEdit",      "dayStart_mon", "dayEnd_mon",   "dayOff_mon", "dayStart_tue",
        "dayEnd_tue",  "dayOff_tue",   "dayStart_wed", "dayEnd_wed",   "dayOff_wed", "dayStart_thu",
        "dayEnd_thu",  "dayOff_thu",   "dayStart_fri", "dayEnd_fri",   "dayOff_fri", "dayStart_sat",
        "dayEnd_sat",  "dayOff_sat",   "dayStart_sun", "dayEnd_sun",   "dayOff_sun", "graceSpin",
        "messageEdit", "passcodeEdit", "loginCheck",   "importButton", "saveButton"};
    // Each pass checks where focus is and then presses Tab; the Tab after saveButton is pressed
    // but not checked.
    find(order[0])->setFocus();
    for (const char* name : order) {
        EXPECT_EQ(QApplication::focusWidget(), find(name)) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(SettingsWindowTest, TheRowsSitAtTheTopOfAWindowTheLayoutSizes) {
    open();
    QWidget* headline = find("headlineLabel");
    QWidget* footer = find("footerLabel");
    // Only visible direct children are checked, and each must fit wholly inside the window's
    // rectangle.
    const auto everyRowWhole = [this] {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                EXPECT_TRUE(window->rect().contains(child->geometry()))
                    << child->objectName().toStdString();
            }
        }
    };
    // Sized by its layout at its smallest, never below 440 by 440, within what the smaller
    // 800 by 600 screen holds, free to grow, and every row whole.
    EXPECT_EQ(window->width(), window->sizeHint().width());
    // The window opens at its minimum size, so the minimum set by the layout is what is tested.
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_GE(window->minimumWidth(), 440);
    EXPECT_GE(window->minimumHeight(), 440);
    EXPECT_LE(window->frameGeometry().width(), 800);
    EXPECT_LE(window->frameGeometry().height(), 600);
    // The maximum height lies above the current height, so the user can make the window taller.
    EXPECT_GT(window->maximumSize().height(), window->height());
    everyRowWhole();

    // Room the rows do not need stays below them, however tall the window.
    for (const int height : {window->height(), 700}) {
        window->resize(window->width(), height);
        // Posted resize events are delivered and the layout is activated, so the child geometries
        // are updated before they are read.
        QApplication::sendPostedEvents();
        window->layout()->activate();
        SCOPED_TRACE(height);
        EXPECT_LE(headline->y(), SettingsWindow::inset);
        // The space below the footer exceeds the space above the headline, so the extra height
        // collects under the rows.
        EXPECT_GT(window->height() - footer->geometry().bottom(), headline->y());
    }

    // A larger font makes a form the window's minimum cannot hold: the minimum grows with it
    // and the smallest window still shows every row whole.
    const int smallest = window->minimumHeight();
    QFont large = window->font();
    large.setPointSizeF(large.pointSizeF() * 3);
    window->setFont(large);
    QApplication::sendPostedEvents();
    window->layout()->activate();
    EXPECT_GT(window->minimumHeight(), smallest);
    // Resizing to the new minimum shows whether that minimum still holds every row.
    window->resize(window->minimumSize());
    window->layout()->activate();
    everyRowWhole();
}

TEST_F(SettingsWindowTest, TheDayRowsStartOnTheLocalesFirstDayOfTheWeek) {
    struct Case {
        QLocale locale;
        std::vector<std::string> rows; // top to bottom
    };
    // The three locales start the week on Monday, Sunday and Saturday.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany),
         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}},
        {QLocale(QLocale::Arabic, QLocale::Egypt),
         {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before open(), so the form is built under this locale; it is restored when the
        // iteration ends.
        const ScopedLocale locale(c.locale);
        open();
        std::vector<QLabel*> labels;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->objectName().startsWith(QStringLiteral("dayLabel_"))) {
                labels.push_back(label);
            }
        }
        // Sorting by y turns the labels, found in no set order, into the rows from top to bottom.
        std::sort(labels.begin(), labels.end(),
                  [](const QLabel* a, const QLabel* b) { return a->y() < b->y(); });
        std::vector<std::string> rows;
        for (const QLabel* label : labels) {
            rows.push_back(label->text().toStdString());
            // Each row's fields sit beside its name.
            const std::string key = label->objectName().mid(9).toStdString();
            // Each literal becomes a std::string, so prefix + key builds a name such as
            // "dayStart_sat".
            for (const std::string prefix : {"dayStart_", "dayEnd_", "dayOff_"}) {
                const QWidget* field = find((prefix + key).c_str());
                // Vertical centres within 2 pixels count as the same row.
                EXPECT_LE(std::abs(field->geometry().center().y() - label->geometry().center().y()),
                          2)
                    << prefix << key;
            }
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(SettingsWindowTest, ADaysOwnTimesAndEveningOffAreEditedAndSaved) {
    open();
    QLineEdit* start = edit("dayStart_sat");
    QLineEdit* end = edit("dayEnd_sat");
    QLineEdit* sundayStart = edit("dayStart_sun");
    auto* sundayOff = find<QCheckBox>("dayOff_sun");
    // Empty fields show the everyday times they follow, as the everyday fields change.
    EXPECT_EQ(start->text(), "");
    // An empty day field shows the everyday time as its placeholder; retyping the everyday bedtime
    // to 22:45 moves Saturday's placeholder with it.
    EXPECT_EQ(start->placeholderText(), "23:30");
    EXPECT_EQ(end->placeholderText(), "08:00");
    retype(edit("startEdit"), "22:45");
    EXPECT_EQ(start->placeholderText(), "22:45");

    struct Step {
        QLineEdit* field;
        QString typed;
        bool canSave;
    };
    // The steps run in order on the same fields, each replacing the field's whole text. "0",
    // "25:30" and "10" disable Save, "00:3" is accepted, and clearing a day field brings Save
    // back.
    const Step steps[] = {
        {start, "0", false},    {start, "00:3", true}, {start, "25:30", false}, {start, "", true},
        {start, "00:30", true}, {end, "10", false},    {end, "10:00", true},
    };
    for (const Step& step : steps) {
        retype(step.field, step.typed);
        EXPECT_EQ(save()->isEnabled(), step.canSave) << step.typed.toStdString();
    }

    // An evening off keeps its times, greyed, for when it is on again.
    retype(sundayStart, "21:00");
    // Ticking off disables Sunday's fields but keeps the 21:00 typed into them.
    click(sundayOff);
    EXPECT_TRUE(sundayOff->isChecked());
    EXPECT_FALSE(sundayStart->isEnabled());
    EXPECT_EQ(sundayStart->text(), "21:00");

    click(save());
    // The notice gives the everyday times, then each day that differs, and "off" for a day that is
    // off.
    EXPECT_EQ(notice(), "Saved: bedtime 22:45\u201308:00; Saturday 00:30\u201310:00; Sunday off");
    const SleepConfig written = SleepConfig::load(configPath);
    EXPECT_EQ(written.day(std::chrono::Saturday), (DaySchedule{"00:30", "10:00", false}));
    // Sunday keeps its typed start while it is off; its end is nullopt because that field was left
    // empty.
    EXPECT_EQ(written.day(std::chrono::Sunday), (DaySchedule{"21:00", std::nullopt, true}));
    // Days that were never edited are written as not differing from the everyday times.
    EXPECT_FALSE(written.day(std::chrono::Monday).differs());

    // Opened again, the form shows what was saved.
    open();
    EXPECT_EQ(edit("dayStart_sat")->text(), "00:30");
    EXPECT_EQ(edit("dayEnd_sat")->text(), "10:00");
    EXPECT_TRUE(find<QCheckBox>("dayOff_sun")->isChecked());
    EXPECT_FALSE(edit("dayEnd_sun")->isEnabled());
    EXPECT_EQ(edit("dayEnd_sun")->placeholderText(), "08:00");
    click(find<QCheckBox>("dayOff_sun"));
    EXPECT_TRUE(edit("dayEnd_sun")->isEnabled());
    // Unticking changes the view's config at once, without a save.
    EXPECT_FALSE(view->config().day(std::chrono::Sunday).off);
}

TEST_F(SettingsWindowTest, ThePasscodeIsMasked) {
    open();
    QLineEdit* passcode = edit("passcodeEdit");
    passcode->setFocus();
    QTest::keyClicks(passcode, "1234");
    // The masked text holds no "1234", yet the view keeps the real code.
    EXPECT_EQ(passcode->displayText().indexOf("1234"), -1);
    EXPECT_EQ(view->passcode(), "1234");
}

// ---------------------------------------------------------------------------------------------
// Widgets following the form's state

TEST_F(SettingsWindowTest, SaveIsEnabledOnlyWhileTheTypedBedtimeIsValid) {
    open();
    QLineEdit* bedtime = edit("startEdit");
    retype(bedtime, "");
    EXPECT_FALSE(save()->isEnabled());
    // Each pair is a key and the Save state after it: "2", "22" and "22:" are not valid, "22:1"
    // and "22:15" are, Backspace back to "22:1" stays valid, and back to "22:" is not.
    const std::pair<Qt::Key, bool> keystrokes[] = {
        {Qt::Key_2, false},         {Qt::Key_2, false}, {Qt::Key_Colon, false},
        {Qt::Key_1, true},          {Qt::Key_5, true},  {Qt::Key_Backspace, true},
        {Qt::Key_Backspace, false},
    };
    for (const auto& [key, enabled] : keystrokes) {
        QTest::keyClick(bedtime, key);
        EXPECT_EQ(save()->isEnabled(), enabled) << bedtime->text().toStdString();
    }
}

TEST_F(SettingsWindowTest, TheGraceSpinBoxStaysWithinItsRange) {
    struct Case {
        std::int64_t loaded;
        // Keys pressed in the spin box: arrows step, digits replace the number.
        QString keys;
        const char* shown;
        std::int64_t grace;
    };
    // The table bears out a range of 1 to 180. Down from 2 stops at 1, up from 179 stops at 180,
    // and typing "999" stops at "99" because the third digit would go over 180.
    const Case cases[] = {
        {5, "", "Grace: 5 minutes", 5},
        {5, "\u2191", "Grace: 6 minutes", 6},
        {2, "\u2193\u2193", "Grace: 1 minutes", 1},
        {179, "\u2191\u2191", "Grace: 180 minutes", 180},
        {5, "42", "Grace: 42 minutes", 42},
        {5, "999", "Grace: 99 minutes", 99},
        // A loaded value above the range stays on show until changed; down brings it to 180.
        {250, "", "Grace: 250 minutes", 250},
        {250, "\u2191", "Grace: 250 minutes", 250},
        {250, "\u2193", "Grace: 180 minutes", 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.loaded) + " then '" + c.keys.toStdString() + "'");
        // The config sets only graceMinutes, so every other setting keeps its default.
        writeConfig(R"({"graceMinutes": )" + std::to_string(c.loaded) + "}");
        open();
        QSpinBox* spin = grace();
        spin->setFocus();
        // With the number selected, typed digits replace it instead of being added to it.
        spin->selectAll();
        for (const QChar key : c.keys) {
            // The arrow characters in the table stand for the Up and Down keys; anything else is
            // typed as text.
            if (key == QChar(0x2191) || key == QChar(0x2193)) {
                QTest::keyClick(spin, key == QChar(0x2191) ? Qt::Key_Up : Qt::Key_Down);
            } else {
                QTest::keyClicks(spin, QString(key));
            }
        }
        EXPECT_EQ(spin->text(), c.shown);
        // The view's config follows the spin box at once, before any save.
        EXPECT_EQ(view->config().graceMinutes, c.grace);
    }
}

TEST_F(SettingsWindowTest, TypingInsideAFieldKeepsTheCursorWhereItIs) {
    open();
    QLineEdit* message = edit("messageEdit");
    message->setFocus();
    // Position 4 falls between "Time" and " to sleep", so the typed "s" gives "Times to sleep" and
    // leaves the cursor at 5.
    message->setCursorPosition(4);
    QTest::keyClick(message, Qt::Key_S);
    EXPECT_EQ(message->text(), "Times to sleep");
    EXPECT_EQ(message->cursorPosition(), 5);
    EXPECT_EQ(view->config().message, "Times to sleep");
}

TEST_F(SettingsWindowTest, ASecondWindowOverTheSameFormShowsEditsCodeAndNotice) {
    // The first save records a notice; the edits that follow are left unsaved, and the file is
    // then rewritten from outside the form.
    open();
    retype(edit("messageEdit"), "Saved one");
    click(save());
    retype(edit("messageEdit"), "Not saved yet");
    retype(edit("passcodeEdit"), "typed");
    QTest::keyClick(grace(), Qt::Key_Up);
    writeConfig(R"({"message": "Changed elsewhere"})");

    window->close();
    // A new window over the same view shows the view's state, not the file's: the unsaved edits,
    // the typed passcode, a grace of 5 + 1 and the earlier notice.
    window = std::make_unique<SettingsWindow>(*view);
    EXPECT_EQ(edit("messageEdit")->text(), "Not saved yet");
    EXPECT_EQ(edit("passcodeEdit")->text(), "typed");
    EXPECT_EQ(grace()->text(), "Grace: 6 minutes");
    EXPECT_EQ(notice(), "Saved: bedtime 23:30\u201308:00");
}

// ---------------------------------------------------------------------------------------------
// The user at work

TEST_F(SettingsWindowTest, EditingAndSavingWritesTheFile) {
    open();
    retype(edit("messageEdit"), "Go to bed, now");
    QTest::keyClick(grace(), Qt::Key_Up);
    edit("passcodeEdit")->setFocus();
    QTest::keyClicks(edit("passcodeEdit"), "moon 7");
    click(save());

    const SleepConfig written = SleepConfig::load(configPath);
    EXPECT_EQ(written.message, "Go to bed, now");
    // The default grace of 5 plus one Up step gives 6.
    EXPECT_EQ(written.graceMinutes, 6);
    // The saved passcode is checked with accepts, not by reading it back.
    EXPECT_TRUE(written.accepts("moon 7"));
    EXPECT_EQ(notice(), "Saved: bedtime 23:30\u201308:00");
    // The passcode field is cleared after the save.
    EXPECT_EQ(edit("passcodeEdit")->text(), "");
}

TEST_F(SettingsWindowTest, ImportingFillsTheFields) {
    // The chosen file lies outside the config folder.
    const fs::path chosen = folder / "other.json";
    TemporaryFolder::write(chosen, R"({"start": "21:45", "end": "6:30", "graceMinutes": 42,
                                      "message": "Imported message"})");
    chooserAnswer = chosen;
    open();
    // Clearing the bedtime first disables Save, so the final check shows that the import enabled
    // it again.
    retype(edit("startEdit"), "");
    click(find<QPushButton>("importButton"));

    EXPECT_EQ(edit("startEdit")->text(), "21:45");
    EXPECT_EQ(edit("endEdit")->text(), "6:30");
    EXPECT_EQ(grace()->text(), "Grace: 42 minutes");
    EXPECT_EQ(edit("messageEdit")->text(), "Imported message");
    EXPECT_EQ(notice(), "Imported. Save to apply.");
    EXPECT_TRUE(save()->isEnabled());
}

TEST_F(SettingsWindowTest, TheCheckBoxShowsWhatTheLoginItemEndsUpWith) {
    struct Case {
        const char* name;
        bool atOpening;
        std::optional<std::string> enableFailure;
        std::optional<std::string> disableFailure;
        bool checked;
        std::string notice;
    };
    // A refused change leaves the checkbox where it was and shows the error text; a change that
    // succeeds leaves the notice empty.
    const Case cases[] = {
        {"switched on", false, std::nullopt, std::nullopt, true, ""},
        {"switched off", true, std::nullopt, std::nullopt, false, ""},
        {"registration refused", false, "Could not write the entry", std::nullopt, false,
         "Could not write the entry"},
        {"removal refused", true, std::nullopt, "Could not remove the entry", true,
         "Could not remove the entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fake, so no state or failure carries over from the case before.
        FakeLoginItem item;
        item.setState(c.atOpening);
        item.enableFailure = c.enableFailure;
        item.disableFailure = c.disableFailure;
        open(item);
        auto* check = find<QCheckBox>("loginCheck");
        EXPECT_EQ(check->isChecked(), c.atOpening);
        click(check);
        EXPECT_EQ(check->isChecked(), c.checked);
        EXPECT_EQ(notice(), c.notice);
        // The window is dropped at the end of each case; the next open() replaces the view.
        window.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// The real file chooser

// Answers the chooser's modal dialog once it is up, and again on every tick until the answer
// closes it. A dialog still open after five seconds is cancelled, so a broken answer fails the
// test instead of hanging it.
void answerDialog(std::function<void(QFileDialog&)> answer) {
    // The timer has no parent and deletes itself with deleteLater once it stops.
    auto* timer = new QTimer;
    // A shared counter, so every call of the lambda copy counts the same ticks.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ticks] {
        // chooseFile blocks in the dialog's own event loop, which still fires this timer, so the
        // open dialog is found as the active modal widget.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // 500 ticks of 10 ms is the five seconds allowed.
        const bool overdue = ++*ticks > 500;
        if (dialog != nullptr) {
            if (overdue) {
                ADD_FAILURE() << "the file dialog did not take the answer";
                dialog->reject();
            } else {
                answer(*dialog);
            }
        }
        // Stops once the answer has closed the dialog, or once time is up.
        if ((dialog != nullptr && !dialog->isVisible()) || overdue) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

TEST(FileChooserTest, AsksForOneExistingFile) {
    TemporaryFolder folder;
    const fs::path chosen = folder / "config.json";
    TemporaryFolder::write(chosen, "{}");

    // Starts as Directory, so the check shows that the answer ran and read the mode the dialog was
    // opened with.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    answerDialog([&](QFileDialog& dialog) {
        mode = dialog.fileMode();
        dialog.selectFile(QString::fromStdString(chosen.string()));
        // QDialog's public accept(), which QFileDialog checks the chosen file in.
        static_cast<QDialog&>(dialog).accept();
    });
    // The accepted path comes back from chooseFile.
    EXPECT_EQ(SettingsWindow::chooseFile(), chosen);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);

    // A rejected dialog makes chooseFile return nullopt.
    answerDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(SettingsWindow::chooseFile(), std::nullopt);
}

} // namespace
} // namespace vesperlock
