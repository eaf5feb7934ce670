/*
 * Checks the Qt implementation of the platform layer piece by piece. The pieces are: key presses
 * turned into key equivalents; the code field's editing commands; stack and autoresizing layout;
 * screens and the shielding window; colours, fonts and menu items; the backdrop blur; process
 * variables, configuration folders and the platform chosen under Wayland; console output lines;
 * and the form host. Most tests build platform views through QtWindowSystem and then inspect the
 * Qt widgets behind them through their QtViewNode. Tests that change environment variables restore
 * them through ScopedEnvironment when they end. The screen tests expect two screens, 1280x800 at
 * the origin and 800x600 to its right.
 */
#include "platform/Form.h"
#include "platform/TextFieldDelegate.h"
#include "platform/qt/BackdropBlur.h"
#include "platform/qt/CodeLineEdit.h"
#include "platform/qt/QtConsole.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtMenuItem.h"
#include "platform/qt/QtProcessEnvironment.h"
#include "platform/qt/QtStyle.h"
#include "platform/qt/QtViewNode.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/WindowWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace vesperlock::platform {
// Lets GoogleTest print a Rect in failure messages as (x, y, width, height); argument-dependent
// lookup finds it because it sits in Rect's namespace.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace vesperlock::platform

namespace vesperlock::platform::qt {
namespace {

using platform::ModifierFlag::Command;
using platform::ModifierFlag::Control;
using platform::ModifierFlag::Option;
using platform::ModifierFlag::Shift;

// Returns null for a view that has no QtViewNode, so callers either assert on the result or use it
// only on views that QtWindowSystem made.
QWidget* widgetOf(const platform::View& view) {
    QtViewNode* node = QtViewNode::of(&view);
    return node ? node->widget() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Key presses as key equivalents: Ctrl is the primary modifier, and the characters ignore every
// modifier but Shift.

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::uint64_t flags;
    // Empty for a key that has no character, such as F1.
    std::optional<std::string> characters;
};

// Names each case by its label in failure output, instead of printing its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyEquivalentTest : public testing::TestWithParam<KeyCase> {};

// The event carries no text, so the characters must come from the key code and Shift alone. For
// example, Ctrl+Shift+Q maps to Command|Shift and "Q", while Ctrl+Alt+Q keeps "q" and adds Option.
TEST_P(KeyEquivalentTest, MapsModifiersAndCharacters) {
    const KeyCase& c = GetParam();
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    const platform::KeyEvent mapped = WindowWidget::keyEquivalentFor(event);
    EXPECT_EQ(mapped.modifierFlags, c.flags);
    EXPECT_EQ(mapped.charactersIgnoringModifiers, c.characters);
}

// The generator uses each case's name as the test's name, so every name must be unique and made
// only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEquivalentTest,
    testing::Values(KeyCase{"CtrlQ", Qt::Key_Q, Qt::ControlModifier, Command, "q"},
                    KeyCase{"CtrlShiftQ", Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier,
                            Command | Shift, "Q"},
                    KeyCase{"CtrlAltQ", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier,
                            Command | Option, "q"},
                    KeyCase{"MetaQ", Qt::Key_Q, Qt::MetaModifier, Control, "q"},
                    KeyCase{"CtrlComma", Qt::Key_Comma, Qt::ControlModifier, Command, ","},
                    KeyCase{"CtrlShiftOne", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier,
                            Command | Shift, "!"},
                    KeyCase{"CtrlF1", Qt::Key_F1, Qt::ControlModifier, Command, std::nullopt},
                    KeyCase{"PlainW", Qt::Key_W, Qt::NoModifier, 0, "w"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The code field: editing keys reach the delegate as editing commands first.

class RecordingDelegate : public platform::TextFieldDelegate {
public:
    // Records every command. Returning true tells the field the delegate handled the key;
    // returning false lets the field apply its own edit.
    bool control(platform::View&, platform::TextView&, EditCommand command) override {
        commands.push_back(command);
        return handle;
    }
    std::vector<EditCommand> commands;
    bool handle = true;
};

// Return and Enter both become InsertNewline. A printable letter maps to no command, so it is
// typed as text.
TEST(CodeFieldTest, EditingKeysBecomeCommands) {
    EXPECT_EQ(CodeLineEdit::commandFor(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {})),
              EditCommand::InsertNewline);
    EXPECT_EQ(CodeLineEdit::commandFor(QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, {})),
              EditCommand::InsertNewline);
    EXPECT_EQ(CodeLineEdit::commandFor(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {})),
              EditCommand::CancelOperation);
    EXPECT_EQ(CodeLineEdit::commandFor(QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, {})),
              EditCommand::InsertTab);
    EXPECT_EQ(CodeLineEdit::commandFor(QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, {})),
              EditCommand::DeleteBackward);
    EXPECT_EQ(CodeLineEdit::commandFor(QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a")),
              std::nullopt);
}

// In order: the letter is typed as "a" without any command; Backspace is offered to the delegate,
// which declines, so the field deletes as usual; Return is taken by the delegate. Both commands
// are recorded, even the one that was declined.
TEST(CodeFieldTest, ReturnGoesToTheDelegateAndOtherwiseTheFieldEdits) {
    QtWindowSystem windows;
    auto field = windows.makeSecureTextField();
    RecordingDelegate delegate;
    field->setDelegate(&delegate);
    auto* edit = static_cast<QLineEdit*>(widgetOf(*field));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, {}, "a");
    QApplication::sendEvent(edit, &letter);
    EXPECT_EQ(field->stringValue(), "a");
    EXPECT_TRUE(delegate.commands.empty()) << "typing text is not an editing command";

    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, {});
    delegate.handle = false; // not handled: the field deletes as usual
    QApplication::sendEvent(edit, &back);
    EXPECT_EQ(field->stringValue(), "");

    field->setStringValue("code");
    delegate.handle = true;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, {});
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(delegate.commands,
              (std::vector<EditCommand>{EditCommand::DeleteBackward, EditCommand::InsertNewline}));
}

// ---------------------------------------------------------------------------------------------
// Layout: a vertical stack with custom gaps, centred in its parent by two constraints.

TEST(StackLayoutTest, GapsAlignmentAndCentring) {
    // The stack spaces its views 18 apart, except 34 after the second view and 28 after the
    // fourth, so the four gaps are 18, 34, 18 and 28.
    QtWindowSystem windows;
    auto backdrop = windows.makeView({0, 0, 800, 600});
    auto stack = windows.makeStackView();
    stack->setOrientation(StackOrientation::Vertical);
    stack->setAlignment(LayoutAttribute::CenterX);
    stack->setSpacing(18);
    std::vector<platform::View*> views;
    for (const char* text : {"23:30", "Time to sleep", "Enter your code", "field", "Stuck?"}) {
        views.push_back(&stack->addArrangedSubview(windows.makeLabel(text)));
    }
    widgetOf(*views[3])->setFixedWidth(260);
    stack->setCustomSpacing(34, *views[1]);
    stack->setCustomSpacing(28, *views[3]);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::View& placed = backdrop->addSubview(std::move(stack));
    windows.activateConstraints(
        {{&placed, LayoutAttribute::CenterX, backdrop.get(), LayoutAttribute::CenterX, 0},
         {&placed, LayoutAttribute::CenterY, backdrop.get(), LayoutAttribute::CenterY, 0}});
    widgetOf(*backdrop)->show();
    QApplication::processEvents();

    const std::vector<int> expectedGaps{18, 34, 18, 28};
    for (std::size_t i = 0; i + 1 < views.size(); ++i) {
        const QRect above = widgetOf(*views[i])->geometry();
        const QRect below = widgetOf(*views[i + 1])->geometry();
        // QRect::bottom is top + height - 1, so the gap is measured from bottom() + 1.
        EXPECT_EQ(below.top() - (above.bottom() + 1), expectedGaps[i]) << "gap after view " << i;
    }
    const QRect stackRect = widgetOf(placed)->geometry();
    for (const platform::View* view : views) {
        const QRect r = widgetOf(*view)->geometry();
        // Child geometry is in the stack's own coordinates, so a centred child has its centre at
        // half the stack's width.
        EXPECT_NEAR(r.center().x(), stackRect.width() / 2, 1) << "centred in the stack";
    }
    // Centred in the 800x600 backdrop means a centre at (400, 300); after the resize to 1000x700,
    // it moves to (500, 350).
    EXPECT_NEAR(stackRect.center().x(), 400, 1);
    EXPECT_NEAR(stackRect.center().y(), 300, 1);

    // The stack stays centred when the parent grows, and when its content gets longer.
    widgetOf(*backdrop)->resize(1000, 700);
    // The views made by makeLabel are used as text fields here, so setting the string changes that
    // label's text and widens the stack.
    static_cast<platform::TextField*>(views[1])->setStringValue(
        "A much longer message than before");
    QApplication::processEvents();
    QApplication::processEvents();
    const QRect grown = widgetOf(placed)->geometry();
    EXPECT_NEAR(grown.center().x(), 500, 1);
    EXPECT_NEAR(grown.center().y(), 350, 1);
}

// Made at the backdrop's bounds with flexible width and height, the dimming view must follow the
// backdrop from 640x480 to 1280x800.
TEST(AutoresizingTest, FlexibleViewFollowsItsParent) {
    QtWindowSystem windows;
    auto backdrop = windows.makeVisualEffectView({0, 0, 640, 480});
    auto dimming = windows.makeView(backdrop->bounds());
    dimming->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth |
                                 platform::AutoresizingMask::FlexibleHeight);
    dimming->setLayerBackgroundColor({ColorName::Black, 0.55});
    platform::View& child = backdrop->addSubview(std::move(dimming));
    widgetOf(*backdrop)->show();
    widgetOf(*backdrop)->resize(1280, 800);
    QApplication::processEvents();
    EXPECT_EQ(child.frame(), (platform::Rect{0, 0, 1280, 800}));
    // 0.55 x 255 = 140.25, which rounds to 140.
    const QColor fill = widgetOf(child)->palette().color(QPalette::Window);
    EXPECT_EQ(fill.alpha(), 140); // 0.55 of 255
    // Without automatic background filling, the palette colour would be set but never painted.
    EXPECT_TRUE(widgetOf(child)->autoFillBackground());
}

// ---------------------------------------------------------------------------------------------
// Screens, colours, menu items, blur.

TEST(ScreensTest, PrimaryFirstWithFramesInPixels) {
    // Frames are read back in pixels, with the primary screen first.
    QtWindowSystem windows;
    const std::vector<platform::Screen> screens = windows.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, (platform::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screens[1].frame, (platform::Rect{1280, 0, 800, 600}));
}

// Given a screen's frame and the shielding level, the window must become frameless, stay on top
// and go full screen on that screen; its content fills all 800x600, and orderOut hides it again.
TEST(ShieldingWindowTest, CoversItsScreenFullScreen) {
    QtWindowSystem windows;
    auto window = windows.makeWindow({1280, 0, 800, 600}, 0, 2, false, nullptr);
    window->setLevel(windows.shieldingWindowLevel());
    window->setFrame({1280, 0, 800, 600}, true);
    window->setContentView(windows.makeVisualEffectView({0, 0, 800, 600}));
    window->orderFrontRegardless();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frame(), (platform::Rect{1280, 0, 800, 600}));
    QWidget* top = widgetOf(*window->contentView())->window();
    EXPECT_TRUE(top->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(top->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(top->isFullScreen());
    EXPECT_EQ(widgetOf(*window->contentView())->size(), QSize(800, 600));
    window->orderOut();
    EXPECT_FALSE(window->isVisible());
}

// Clear has alpha 0 whatever alpha is asked for. White at 0.5 gives 128 (127.5 rounded), and
// SystemRed at 0.85 gives 217 (216.75 rounded). A thin font at 96 keeps 96 as its pixel size.
TEST(StyleTest, NamedColoursWithAlpha) {
    EXPECT_EQ(QtStyle::toQColor({ColorName::Clear, 1.0}).alpha(), 0);
    EXPECT_EQ(QtStyle::toQColor({ColorName::White, 0.5}).rgba(), qRgba(255, 255, 255, 128));
    const QColor red = QtStyle::toQColor({ColorName::SystemRed, 0.85});
    EXPECT_EQ(red.alpha(), 217);
    EXPECT_GT(red.red(), 200);
    EXPECT_EQ(QtStyle::toQFont({96, FontWeight::Thin}).weight(), QFont::Thin);
    EXPECT_EQ(QtStyle::toQFont({96, FontWeight::Thin}).pixelSize(), 96);
}

// The title comes back unchanged, ellipsis and ampersand included. The key equivalent "," becomes
// Ctrl+Comma, and triggering the action runs the given function.
TEST(MenuItemTest, TitlesAndShortcuts) {
    bool chosen = false;
    QtMenuItem item(
        "Settings\u2026 & more", [&] { chosen = true; }, ",");
    EXPECT_EQ(item.title(), "Settings\u2026 & more");
    EXPECT_EQ(item.action().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    item.setTitle("Paused (click to enable)");
    EXPECT_EQ(item.title(), "Paused (click to enable)");
    item.action().trigger();
    EXPECT_TRUE(chosen);
    // An empty key equivalent gives no shortcut at all.
    QtMenuItem plain("Vesperlock", {}, "");
    EXPECT_TRUE(plain.action().shortcut().isEmpty());
}

// A null image blurs to a null image. A flat colour keeps its size and colour.
TEST(BackdropBlurTest, KeepsSizeSoftensEdgesAndHandlesNothing) {
    EXPECT_TRUE(BackdropBlur::blur(QImage()).isNull());

    QImage flat(200, 120, QImage::Format_RGB32);
    flat.fill(QColor(40, 80, 120));
    const QImage flatBlurred = BackdropBlur::blur(flat);
    EXPECT_EQ(flatBlurred.size(), flat.size());
    EXPECT_EQ(QColor(flatBlurred.pixel(100, 60)), QColor(40, 80, 120));

    // Black to the left of x = 200 and white from there on. After the blur, the pixel at the edge
    // turns mid grey (between 60 and 195), while pixels far from the edge stay nearly black or
    // nearly white.
    QImage edge(400, 100, QImage::Format_RGB32);
    edge.fill(Qt::black);
    for (int y = 0; y < edge.height(); ++y) {
        for (int x = 200; x < edge.width(); ++x) {
            edge.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    const QImage soft = BackdropBlur::blur(edge);
    const int middle = qGray(soft.pixel(200, 50));
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 195);
    EXPECT_LT(qGray(soft.pixel(5, 50)), 20);
    EXPECT_GT(qGray(soft.pixel(395, 50)), 235);
}

// ---------------------------------------------------------------------------------------------
// The process: environment, configuration folders, Wayland sessions, output lines.

// Sets or unsets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // Saves the variable's value from before the test on the first change; a null value unsets the
    // variable instead of setting it.
    void set(const char* name, const char* value) {
        remember(name);
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Each name is saved once, so the value from before the test comes back, however often the
    // test set it.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // Only the first call for a name records it; later calls would otherwise save the test's own
    // value.
    void remember(const char* name) {
        for (const auto& entry : saved_) {
            if (entry.first == name) {
                return;
            }
        }
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Arguments come back as given. An empty variable reads as an empty string, which is not the same
// as an unset one.
TEST(ProcessEnvironmentTest, VariablesArgumentsAndConfigurationFolders) {
    ScopedEnvironment environment;
    const QtProcessEnvironment process({"/usr/bin/vesperlock", "--verify", "-platform", "xcb"});
    EXPECT_EQ(process.arguments(),
              (std::vector<std::string>{"/usr/bin/vesperlock", "--verify", "-platform", "xcb"}));

    environment.set("VESPERLOCK_TEST_EMPTY", "");
    environment.set("VESPERLOCK_TEST_UNSET", nullptr);
    EXPECT_EQ(process.variable("VESPERLOCK_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(process.variable("VESPERLOCK_TEST_UNSET"), std::nullopt);

    environment.set("HOME", "/home/night");
    environment.set("XDG_CONFIG_HOME", "/srv/config");
    // XDG_CONFIG_HOME is used only when it is absolute; a relative or empty value falls back to
    // HOME plus .config.
    EXPECT_EQ(process.applicationConfigDirectories(),
              (std::vector<std::filesystem::path>{"/srv/config"}));
    environment.set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(process.applicationConfigDirectories(),
              (std::vector<std::filesystem::path>{"/home/night/.config"}));
    environment.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(process.applicationConfigDirectories(),
              (std::vector<std::filesystem::path>{"/home/night/.config"}));
}

// preferX11OnWayland sets QT_QPA_PLATFORM to xcb when WAYLAND_DISPLAY is set or the session type
// is wayland. It leaves the platform unset for an x11 session or when nothing is set, and keeps a
// platform the user chose.
TEST(WaylandTest, SessionsRunThroughXWaylandUnlessTheUserChose) {
    struct Case {
        const char* platform;
        const char* waylandDisplay;
        const char* sessionType;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "wayland-0", nullptr, "xcb"},
        {nullptr, nullptr, "wayland", "xcb"},
        {nullptr, nullptr, "x11", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
        {"wayland", "wayland-0", "wayland", "wayland"},
    };
    for (const Case& c : cases) {
        // Each case gets its own ScopedEnvironment, so the variables are restored before the next
        // case sets its own.
        ScopedEnvironment environment;
        environment.set("QT_QPA_PLATFORM", c.platform);
        environment.set("WAYLAND_DISPLAY", c.waylandDisplay);
        environment.set("XDG_SESSION_TYPE", c.sessionType);
        QtDesktop::preferX11OnWayland();
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen) : std::nullopt,
                  c.expected ? std::optional<std::string>(c.expected) : std::nullopt)
            << "WAYLAND_DISPLAY=" << (c.waylandDisplay ? c.waylandDisplay : "(unset)")
            << " XDG_SESSION_TYPE=" << (c.sessionType ? c.sessionType : "(unset)");
    }
}

// Standard output is pointed at a pipe while the console writes, then restored before the pipe is
// read back.
TEST(ConsoleTest, EachLineIsOneWriteWithItsNewline) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Keeps the real standard output so it can be put back before reading.
    const int savedOutput = dup(STDOUT_FILENO);
    ASSERT_GE(dup2(pipeEnds[1], STDOUT_FILENO), 0);
    QtConsole console;
    console.writeOutputLine("OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)");
    console.writeOutputLine("OVERLAY hidden");
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
    // Once standard output is restored, this is the last write end of the pipe; closing it makes
    // read return 0 at the end instead of waiting.
    close(pipeEnds[1]);
    std::string written;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        written.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    EXPECT_EQ(written, "OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)\nOVERLAY hidden\n");
}

// ---------------------------------------------------------------------------------------------
// The form host: every user change goes to the form, and the widgets follow the form's rows.

// A form with a text field, a stepper (1 to 3), a toggle the form may refuse, and two buttons;
// Save is enabled while the text is not empty.
class SmallForm : public platform::Form {
public:
    // The rows are rebuilt from the form's state on every call. The stepper's label shows the
    // current grace, and Save is enabled only while the text is not empty.
    std::vector<FormRow> rows() const override {
        FormRow field;
        field.kind = FormRowKind::TextField;
        field.text = "Message";
        field.value = text;
        FormRow stepper;
        stepper.kind = FormRowKind::Stepper;
        stepper.text = "Grace: " + std::to_string(grace) + " minutes";
        stepper.number = grace;
        stepper.minimum = 1;
        stepper.maximum = 3;
        FormRow toggle;
        toggle.kind = FormRowKind::Toggle;
        toggle.text = "Launch at login";
        toggle.on = on;
        FormRow buttons;
        buttons.kind = FormRowKind::ButtonRow;
        buttons.leadingButton = "Import";
        buttons.trailingButton = "Save";
        buttons.trailingEnabled = !text.empty();
        return {field, stepper, toggle, buttons};
    }
    double inset() const override { return 24; }
    double width() const override { return 440; }
    void setText(std::size_t, std::string value) override { text = std::move(value); }
    void step(std::size_t, int direction) override { grace += direction; }
    // Turning the toggle on is refused for as long as refuseOn is set; turning it off always
    // takes.
    void setOn(std::size_t, bool value) override { on = value && !refuseOn; }
    void press(std::size_t, FormButton button) override { pressed.push_back(button); }

    std::string text = "x";
    std::int64_t grace = 1;
    bool on = false;
    bool refuseOn = true;
    std::vector<FormButton> pressed;
};

// Returns the first child of type W whose text matches, or null if none does.
template <class W> W* findWidget(QWidget* root, const QString& text) {
    for (W* widget : root->findChildren<W*>()) {
        if (widget->text() == text) {
            return widget;
        }
    }
    return nullptr;
}

// The form starts with text "x", so Save is enabled, and with grace 1, its minimum, so the minus
// button is disabled.
TEST(FormHostTest, ChangesReachTheFormAndWidgetsFollowIt) {
    QtWindowSystem windows;
    SmallForm form;
    auto host = windows.makeFormHost(form);
    QWidget* root = widgetOf(*host);
    root->show();
    auto* edit = root->findChild<QLineEdit*>();
    auto* save = findWidget<QPushButton>(root, "Save");
    // The minus button is labelled with U+2212, the minus sign, not a hyphen.
    auto* minus = findWidget<QPushButton>(root, QStringLiteral("\u2212"));
    auto* plus = findWidget<QPushButton>(root, "+");
    auto* toggle = root->findChild<QCheckBox*>();
    ASSERT_TRUE(edit && save && minus && plus && toggle);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(minus->isEnabled()) << "at the minimum";

    // Clearing the field reaches the form, which disables Save.
    edit->setFocus();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, {});
    // With the cursor after the one character, Backspace empties the field.
    edit->setCursorPosition(1);
    QApplication::sendEvent(edit, &backspace);
    EXPECT_EQ(form.text, "");
    EXPECT_FALSE(save->isEnabled());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, {}, "b");
    QApplication::sendEvent(edit, &letter);
    EXPECT_EQ(form.text, "b");
    EXPECT_TRUE(save->isEnabled());

    // The stepper's buttons step the form and stop at its range.
    plus->click();
    // Two steps take grace from 1 to its maximum, 3.
    plus->click();
    EXPECT_EQ(form.grace, 3);
    EXPECT_FALSE(plus->isEnabled()) << "at the maximum";
    EXPECT_TRUE(minus->isEnabled());
    EXPECT_TRUE(findWidget<QLabel>(root, "Grace: 3 minutes"));

    // A toggle the form turns back shows the form's state, not the click.
    toggle->click();
    EXPECT_FALSE(form.on);
    EXPECT_FALSE(toggle->isChecked());
    form.refuseOn = false;
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());

    save->click();
    findWidget<QPushButton>(root, "Import")->click();
    // The Save and Import presses arrive in the order they were clicked, as the trailing and
    // leading buttons.
    EXPECT_EQ(form.pressed, (std::vector<FormButton>{FormButton::Trailing, FormButton::Leading}));
    EXPECT_EQ(root->findChild<QWidget*>()->width(), 440) << "the form's fixed width";
}

} // namespace
} // namespace vesperlock::platform::qt
