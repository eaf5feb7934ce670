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
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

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
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->displayText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return spin->text();
    }
    return {};
}

// What a screen reader announces as the widget's name.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// The real window over a settings form on a configuration file in a temporary folder; the file
// chooser answers what the test sets.
class SettingsWindowTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    fs::path configPath = folder / "Vesperlock" / "config.json";
    FakeLoginItem loginItem;
    std::optional<fs::path> chooserAnswer;
    std::unique_ptr<SettingsView> view;
    std::unique_ptr<SettingsWindow> window;

    SettingsWindow& open(platform::LoginItem& item) {
        window.reset();
        view = std::make_unique<SettingsView>([this] { return configPath; }, item,
                                              [this] { return chooserAnswer; });
        window = std::make_unique<SettingsWindow>(*view);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    SettingsWindow& open() { return open(loginItem); }

    void writeConfig(const std::string& json) {
        fs::create_directories(configPath.parent_path());
        TemporaryFolder::write(configPath, json);
    }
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
        const int middle = button->height() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(middle, middle));
    }
};

// ---------------------------------------------------------------------------------------------
// The form

TEST_F(SettingsWindowTest, TheFormShowsAndNamesEveryRowInOrder) {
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
    auto* form = window->findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    int previousRow = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = find(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(shownText(widget), row.text);
        EXPECT_EQ(accessibleName(widget), row.spoken);

        // The widget's row, for a widget in a row of buttons its layout's row.
        int formRow = -1;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(widget, &formRow, &role);
        if (formRow < 0) {
            for (int i = 0; i < form->rowCount() && formRow < 0; ++i) {
                QLayoutItem* item = form->itemAt(i, QFormLayout::SpanningRole);
                if (item != nullptr && item->layout() != nullptr &&
                    item->layout()->indexOf(widget) >= 0) {
                    formRow = i;
                }
            }
        }
        EXPECT_GE(formRow, previousRow);
        previousRow = formRow;
        const auto* label = qobject_cast<QLabel*>(form->labelForField(widget));
        EXPECT_EQ(label != nullptr ? label->text() : QString(), row.label);
    }
}

TEST_F(SettingsWindowTest, TabVisitsTheControlsInReadingOrder) {
    open();
    const char* order[] = {"startEdit",    "endEdit",    "graceSpin",    "messageEdit",
                           "passcodeEdit", "loginCheck", "importButton", "saveButton"};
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
    // Sized by its layout, never below 440 by 440, and free to grow.
    EXPECT_EQ(window->size(), window->sizeHint());
    EXPECT_EQ(window->minimumSize(), QSize(440, 440));
    EXPECT_GT(window->maximumSize().height(), 440);

    // Room the rows do not need stays below them, however tall the window.
    for (const int height : {window->height(), 700}) {
        window->resize(window->width(), height);
        QApplication::sendPostedEvents();
        window->layout()->activate();
        SCOPED_TRACE(height);
        EXPECT_LE(headline->y(), SettingsWindow::inset);
        EXPECT_GT(window->height() - footer->geometry().bottom(), headline->y());
    }

    // A larger font makes a form the window's minimum cannot hold: the minimum grows with it
    // and the smallest window still shows every row whole.
    QFont large = window->font();
    large.setPointSizeF(large.pointSizeF() * 3);
    window->setFont(large);
    QApplication::sendPostedEvents();
    window->layout()->activate();
    EXPECT_GT(window->minimumSize().height(), 440);
    window->resize(window->minimumSize());
    window->layout()->activate();
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_TRUE(window->rect().contains(child->geometry()))
                << child->objectName().toStdString();
        }
    }
}

TEST_F(SettingsWindowTest, ThePasscodeIsMasked) {
    open();
    QLineEdit* passcode = edit("passcodeEdit");
    passcode->setFocus();
    QTest::keyClicks(passcode, "1234");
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
        writeConfig(R"({"graceMinutes": )" + std::to_string(c.loaded) + "}");
        open();
        QSpinBox* spin = grace();
        spin->setFocus();
        spin->selectAll();
        for (const QChar key : c.keys) {
            if (key == QChar(0x2191) || key == QChar(0x2193)) {
                QTest::keyClick(spin, key == QChar(0x2191) ? Qt::Key_Up : Qt::Key_Down);
            } else {
                QTest::keyClicks(spin, QString(key));
            }
        }
        EXPECT_EQ(spin->text(), c.shown);
        EXPECT_EQ(view->config().graceMinutes, c.grace);
    }
}

TEST_F(SettingsWindowTest, TypingInsideAFieldKeepsTheCursorWhereItIs) {
    open();
    QLineEdit* message = edit("messageEdit");
    message->setFocus();
    message->setCursorPosition(4);
    QTest::keyClick(message, Qt::Key_S);
    EXPECT_EQ(message->text(), "Times to sleep");
    EXPECT_EQ(message->cursorPosition(), 5);
    EXPECT_EQ(view->config().message, "Times to sleep");
}

TEST_F(SettingsWindowTest, ASecondWindowOverTheSameFormShowsEditsCodeAndNotice) {
    open();
    retype(edit("messageEdit"), "Saved one");
    click(save());
    retype(edit("messageEdit"), "Not saved yet");
    retype(edit("passcodeEdit"), "typed");
    QTest::keyClick(grace(), Qt::Key_Up);
    writeConfig(R"({"message": "Changed elsewhere"})");

    window->close();
    window = std::make_unique<SettingsWindow>(*view);
    EXPECT_EQ(edit("messageEdit")->text(), "Not saved yet");
    EXPECT_EQ(edit("passcodeEdit")->text(), "typed");
    EXPECT_EQ(grace()->text(), "Grace: 6 minutes");
    EXPECT_EQ(notice(), "Saved");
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
    EXPECT_EQ(written.graceMinutes, 6);
    EXPECT_TRUE(written.accepts("moon 7"));
    EXPECT_EQ(notice(), "Saved");
    EXPECT_EQ(edit("passcodeEdit")->text(), "");
}

TEST_F(SettingsWindowTest, ImportingFillsTheFields) {
    const fs::path chosen = folder / "other.json";
    TemporaryFolder::write(chosen, R"({"start": "21:45", "end": "6:30", "graceMinutes": 42,
                                      "message": "Imported message"})");
    chooserAnswer = chosen;
    open();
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
        window.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// The real file chooser

// Answers the chooser's modal dialog once it is up, and again on every tick until the answer
// closes it. A dialog still open after five seconds is cancelled, so a broken answer fails the
// test instead of hanging it.
void answerDialog(std::function<void(QFileDialog&)> answer) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ticks] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const bool overdue = ++*ticks > 500;
        if (dialog != nullptr) {
            if (overdue) {
                ADD_FAILURE() << "the file dialog did not take the answer";
                dialog->reject();
            } else {
                answer(*dialog);
            }
        }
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

    QFileDialog::FileMode mode = QFileDialog::Directory;
    answerDialog([&](QFileDialog& dialog) {
        mode = dialog.fileMode();
        dialog.selectFile(QString::fromStdString(chosen.string()));
        // QDialog's public accept(), which QFileDialog checks the chosen file in.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(SettingsWindow::chooseFile(), chosen);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);

    answerDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(SettingsWindow::chooseFile(), std::nullopt);
}

} // namespace
} // namespace vesperlock
