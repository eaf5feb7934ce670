#include "settings/SettingsWindow.h"

#include "platform/xdg/AutostartLoginItem.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/FakeLoginItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesperlock {
namespace {

namespace fs = std::filesystem;
using platform::xdg::AutostartLoginItem;
using test::FakeLoginItem;
using test::TemporaryFolder;

QString text(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// The widgets of a layout item, nested layouts included, in order.
void collect(QLayoutItem* item, std::vector<QWidget*>& widgets) {
    if (item == nullptr) {
        return;
    }
    if (QWidget* widget = item->widget()) {
        widgets.push_back(widget);
    } else if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            collect(layout->itemAt(i), widgets);
        }
    }
}

// The widgets of one form row: a labelled field's label and field, or a spanning item's widgets.
struct FormRowWidgets {
    std::vector<QWidget*> label;
    std::vector<QWidget*> controls;
};

FormRowWidgets rowWidgets(QFormLayout& form, int row) {
    FormRowWidgets widgets;
    if (QLayoutItem* spanning = form.itemAt(row, QFormLayout::SpanningRole)) {
        collect(spanning, widgets.controls);
    } else {
        collect(form.itemAt(row, QFormLayout::LabelRole), widgets.label);
        collect(form.itemAt(row, QFormLayout::FieldRole), widgets.controls);
    }
    return widgets;
}

// A row as the user reads it: "label = value" for a labelled field, else its widgets' texts.
std::string describe(QFormLayout& form, int row) {
    const FormRowWidgets widgets = rowWidgets(form, row);
    QStringList texts;
    for (QWidget* widget : widgets.controls) {
        texts << text(widget);
    }
    QString result = texts.join(QStringLiteral(" | "));
    if (!widgets.label.empty()) {
        result = text(widgets.label.front()) + QStringLiteral(" = ") + result;
    }
    return result.toStdString();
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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    SettingsWindow& open() { return open(loginItem); }

    void writeConfig(const std::string& json) {
        fs::create_directories(configPath.parent_path());
        TemporaryFolder::write(configPath, json);
    }
    QFormLayout* form() const { return window->findChild<QFormLayout*>(); }
    QLabel* labelWithText(const QString& wanted) const {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() == wanted) {
                return label;
            }
        }
        return nullptr;
    }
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
    std::string notice() const { return window->noticeLabel()->text().toStdString(); }
};

// ---------------------------------------------------------------------------------------------
// The form

TEST_F(SettingsWindowTest, TenRowsInOrderShowTheDefaults) {
    open();
    SettingsWindow& w = *window;
    struct Row {
        std::string text;
        // The accessors' widgets in the row, left to right; none for the fixed texts.
        std::vector<QWidget*> controls;
    };
    const Row expected[] = {
        {"A little friction. A better tomorrow.", {}},
        {"Bedtime (HH:mm) = 23:30", {w.startEdit()}},
        {"Wake time (HH:mm) = 08:00", {w.endEdit()}},
        {"Grace: 5 minutes | \u2212 | +", {w.graceLabel(), w.graceMinus(), w.gracePlus()}},
        {"Message = Time to sleep", {w.messageEdit()}},
        {"New passcode (blank keeps current) = ", {w.passcodeEdit()}},
        {"Launch at login", {w.loginCheck()}},
        {"Import config.json\u2026 | Save", {w.importButton(), w.saveButton()}},
        {"", {w.noticeLabel()}},
        {"You can always quit from the menu bar or press Ctrl+Q.", {}},
    };
    ASSERT_NE(form(), nullptr);
    QFormLayout& rows = *form();
    ASSERT_EQ(rows.rowCount(), 10);
    for (int i = 0; i < rows.rowCount(); ++i) {
        EXPECT_EQ(describe(rows, i), expected[i].text) << "row " << i;
        if (!expected[i].controls.empty()) {
            EXPECT_EQ(rowWidgets(rows, i).controls, expected[i].controls) << "row " << i;
        }
    }
    EXPECT_FALSE(w.loginCheck()->isChecked());
    EXPECT_TRUE(w.importButton()->isEnabled());
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_EQ(rows.contentsMargins(), QMargins(24, 24, 24, 24));
}

TEST_F(SettingsWindowTest, ThePasscodeIsMasked) {
    open();
    window->passcodeEdit()->setFocus();
    QTest::keyClicks(window->passcodeEdit(), "1234");
    EXPECT_EQ(window->passcodeEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->passcodeEdit()->text(), "1234");
    EXPECT_EQ(window->passcodeEdit()->displayText().indexOf("1234"), -1);
    EXPECT_EQ(view->passcode(), "1234");
}

TEST_F(SettingsWindowTest, TextsHaveTheirStyles) {
    open();
    QLabel* headline = labelWithText("A little friction. A better tomorrow.");
    QLabel* body = labelWithText("Message");
    QLabel* caption = labelWithText("You can always quit from the menu bar or press Ctrl+Q.");
    QLabel* notice = window->noticeLabel();
    ASSERT_NE(headline, nullptr);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(caption, nullptr);

    EXPECT_TRUE(headline->font().bold());
    EXPECT_GT(headline->font().pointSizeF(), body->font().pointSizeF());
    EXPECT_FALSE(caption->font().bold());
    EXPECT_LT(caption->font().pointSizeF(), body->font().pointSizeF());
    EXPECT_EQ(notice->font().pointSizeF(), caption->font().pointSizeF());
    // The notice is dimmed; the caption below it is not.
    EXPECT_LT(notice->palette().color(QPalette::WindowText).alpha(), 255);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText).alpha(), 255);
    // Error descriptions quote paths, which must not be read as markup.
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
}

TEST_F(SettingsWindowTest, AFixedWindowCentredOnThePrimaryScreen) {
    open();
    EXPECT_EQ(window->windowTitle(), "Vesperlock Settings");
    EXPECT_EQ(window->size(), QSize(440, 440));
    EXPECT_EQ(window->minimumSize(), QSize(440, 440));
    EXPECT_EQ(window->maximumSize(), QSize(440, 440));
    // Centred up to the frame, whose size is known only once the window is shown.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins frame = window->windowHandle()->frameMargins();
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(),
              frame.left() + frame.top() + 1);
}

// ---------------------------------------------------------------------------------------------
// Widgets following the form's state

TEST_F(SettingsWindowTest, SaveIsEnabledOnlyWhileTheTypedBedtimeIsValid) {
    open();
    QLineEdit* bedtime = window->startEdit();
    retype(bedtime, "");
    EXPECT_FALSE(window->saveButton()->isEnabled());
    const std::pair<Qt::Key, bool> keystrokes[] = {
        {Qt::Key_2, false},         {Qt::Key_2, false}, {Qt::Key_Colon, false},
        {Qt::Key_1, true},          {Qt::Key_5, true},  {Qt::Key_Backspace, true},
        {Qt::Key_Backspace, false},
    };
    for (const auto& [key, enabled] : keystrokes) {
        QTest::keyClick(bedtime, key);
        EXPECT_EQ(window->saveButton()->isEnabled(), enabled) << bedtime->text().toStdString();
        EXPECT_EQ(view->canSave(), enabled);
    }
}

TEST_F(SettingsWindowTest, TheGraceButtonsStopAtTheEndsOfTheRange) {
    struct Case {
        std::int64_t loaded;
        int click;
        const char* label;
        bool minusEnabled;
        bool plusEnabled;
    };
    const Case cases[] = {
        {1, 0, "Grace: 1 minutes", false, true},      {2, -1, "Grace: 1 minutes", false, true},
        {5, 0, "Grace: 5 minutes", true, true},       {5, +1, "Grace: 6 minutes", true, true},
        {179, +1, "Grace: 180 minutes", true, false}, {180, 0, "Grace: 180 minutes", true, false},
        {250, 0, "Grace: 250 minutes", true, false},  {250, -1, "Grace: 180 minutes", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.loaded) + " clicked " + std::to_string(c.click));
        writeConfig(R"({"graceMinutes": )" + std::to_string(c.loaded) + "}");
        open();
        if (c.click != 0) {
            click(c.click > 0 ? window->gracePlus() : window->graceMinus());
        }
        EXPECT_EQ(window->graceLabel()->text(), c.label);
        EXPECT_EQ(window->graceMinus()->isEnabled(), c.minusEnabled);
        EXPECT_EQ(window->gracePlus()->isEnabled(), c.plusEnabled);
    }
}

TEST_F(SettingsWindowTest, TypingInsideAFieldKeepsTheCursorWhereItIs) {
    open();
    QLineEdit* message = window->messageEdit();
    message->setFocus();
    message->setCursorPosition(4);
    QTest::keyClick(message, Qt::Key_S);
    EXPECT_EQ(message->text(), "Times to sleep");
    EXPECT_EQ(message->cursorPosition(), 5);
    EXPECT_EQ(view->config().message, "Times to sleep");
}

TEST_F(SettingsWindowTest, ASecondWindowOverTheSameFormShowsEditsCodeAndNotice) {
    open();
    retype(window->messageEdit(), "Saved one");
    click(window->saveButton());
    retype(window->messageEdit(), "Not saved yet");
    retype(window->passcodeEdit(), "typed");
    click(window->gracePlus());
    writeConfig(R"({"message": "Changed elsewhere"})");

    window->close();
    SettingsWindow again(*view);
    EXPECT_EQ(again.messageEdit()->text(), "Not saved yet");
    EXPECT_EQ(again.passcodeEdit()->text(), "typed");
    EXPECT_EQ(again.graceLabel()->text(), "Grace: 6 minutes");
    EXPECT_EQ(again.noticeLabel()->text(), "Saved");
}

// ---------------------------------------------------------------------------------------------
// The user at work

TEST_F(SettingsWindowTest, EditingAndSavingWritesTheFile) {
    open();
    retype(window->messageEdit(), "Go to bed, now");
    click(window->gracePlus());
    window->passcodeEdit()->setFocus();
    QTest::keyClicks(window->passcodeEdit(), "moon 7");
    click(window->saveButton());

    const SleepConfig written = SleepConfig::load(configPath);
    EXPECT_EQ(written.message, "Go to bed, now");
    EXPECT_EQ(written.graceMinutes, 6);
    EXPECT_TRUE(written.accepts("moon 7"));
    EXPECT_EQ(notice(), "Saved");
    EXPECT_EQ(window->passcodeEdit()->text(), "");
}

TEST_F(SettingsWindowTest, AFailedSaveShowsWhyAndKeepsTheTypedCode) {
    // A file where the configuration folder must be.
    TemporaryFolder::write(configPath.parent_path(), "in the way");
    open();
    window->passcodeEdit()->setFocus();
    QTest::keyClicks(window->passcodeEdit(), "4321");
    click(window->saveButton());

    EXPECT_NE(notice().find(configPath.parent_path().string()), std::string::npos) << notice();
    EXPECT_EQ(window->passcodeEdit()->text(), "4321");
    EXPECT_EQ(TemporaryFolder::read(configPath.parent_path()), "in the way");
}

TEST_F(SettingsWindowTest, ImportingFillsTheFieldsAndWritesNothing) {
    writeConfig(R"({"message": "Mine"})");
    const std::string before = TemporaryFolder::read(configPath);
    const fs::path chosen = folder / "other.json";
    TemporaryFolder::write(chosen, R"({"start": "21:45", "end": "6:30", "graceMinutes": 42,
                                      "message": "Imported message"})");
    chooserAnswer = chosen;
    open();
    click(window->importButton());

    EXPECT_EQ(window->startEdit()->text(), "21:45");
    EXPECT_EQ(window->endEdit()->text(), "6:30");
    EXPECT_EQ(window->graceLabel()->text(), "Grace: 42 minutes");
    EXPECT_EQ(window->messageEdit()->text(), "Imported message");
    EXPECT_EQ(notice(), "Imported. Save to apply.");
    EXPECT_TRUE(window->saveButton()->isEnabled());
    EXPECT_EQ(TemporaryFolder::read(configPath), before);
}

TEST_F(SettingsWindowTest, TheCheckboxWritesAndRemovesTheAutostartEntry) {
    TemporaryFolder configHome;
    AutostartLoginItem autostart(configHome.path(), "/usr/bin/vesperlock");
    const fs::path entry = configHome / "autostart" / "vesperlock.desktop";
    open(autostart);

    click(window->loginCheck());
    EXPECT_TRUE(window->loginCheck()->isChecked());
    EXPECT_TRUE(fs::is_regular_file(entry));
    click(window->loginCheck());
    EXPECT_FALSE(window->loginCheck()->isChecked());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(notice(), "");
}

TEST_F(SettingsWindowTest, TheCheckboxFollowsALoginItemThatRefuses) {
    TemporaryFolder configHome;
    TemporaryFolder::write(configHome / "autostart", "in the way");
    AutostartLoginItem autostart(configHome.path(), "/usr/bin/vesperlock");
    open(autostart);

    click(window->loginCheck());
    EXPECT_FALSE(window->loginCheck()->isChecked());
    EXPECT_NE(notice().find((configHome / "autostart").string()), std::string::npos) << notice();
}

TEST_F(SettingsWindowTest, TheCheckboxStaysOnWhenRemovalFails) {
    loginItem.setState(true);
    loginItem.disableFailure = "Could not remove the autostart entry";
    open();
    ASSERT_TRUE(window->loginCheck()->isChecked());

    click(window->loginCheck());
    EXPECT_TRUE(window->loginCheck()->isChecked());
    EXPECT_EQ(notice(), "Could not remove the autostart entry");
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
        // Typed as a user would: the name field takes a full path.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            ADD_FAILURE() << "the dialog has no file name field";
            dialog.reject();
            return;
        }
        name->setText(QString::fromStdString(chosen.string()));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(SettingsWindow::chooseFile(), chosen);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);

    answerDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(SettingsWindow::chooseFile(), std::nullopt);
}

} // namespace
} // namespace vesperlock
