/*
 * Checks what the overlay shows and how it answers keys, through the OverlayTest fixture with its
 * manual clock at 23:45:30 UTC and two offscreen screens. Each test sets overlay.config, calls
 * show, and then either reads the rows back through the overlay's label and field accessors or
 * types into the field with enter and QTest clicks. The constructor sets the right code to "1234"
 * and hides the overlay on each unlock. Tests that count unlocks, or expect the windows gone or
 * kept, rely on that handler unless they replace it. After hide, a later show starts again from
 * the current config.
 */
#include "tests/overlay/OverlayTest.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QWindow>

#include <cmath>
#include <string_view>

namespace vesperlock::test {
namespace {

class OverlayContentTest : public OverlayTest {
protected:
    // enter("1234") is the right code in every test that leaves this digest unchanged.
    OverlayContentTest() {
        overlay.config.passcodeSHA256 = SleepConfig::hash("1234");
        // As the controller's hand-over does: the overlay is gone before Return returns.
        QObject::connect(&overlay, &Overlay::unlocked, &overlay, [this] {
            ++unlocks;
            // Hiding inside the handler empties overlay.windows() before enter returns, which
            // RightCodeUnlocksOnceWithTheFieldEmptied checks.
            overlay.hide();
        });
    }

    QString hint() const { return overlay.hintLabel()->text(); }
    // The normal hint is white at 0.5 alpha and a wrong code turns it red at 0.85, so tests
    // compare whole colours, alpha included.
    QColor hintColor() const { return overlay.hintLabel()->palette().color(QPalette::WindowText); }

    // Only the connected handler counts here, so a test that disconnects it must increment this
    // itself or see zero.
    int unlocks = 0;
};

QColor withAlpha(QColor color, double alpha) {
    // setAlphaF takes a float, and the colour stores it in 8 bits, as the label's palette colour
    // does, so QColor equality holds.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Every measured number goes into one table, so a failure names its row. The long message makes
// this row the widest.
TEST_F(OverlayContentTest, TheNumbersAUserSeesInOneTable) {
    overlay.config.message = "A message long enough to be the widest row of them all";
    overlay.show();
    for (OverlayWindow* made : overlay.windows()) {
        // Activating each layout settles the child geometry before mapTo reads it.
        made->layout()->activate();
    }
    QApplication::processEvents();

    QLabel* clock = overlay.clockLabel();
    QLabel* message = overlay.messageLabel();
    QLabel* hint = overlay.hintLabel();
    QLineEdit* field = overlay.field();
    QLabel* quitHint = overlay.quitHintLabel();
    const auto inWindow = [this](const QWidget* widget) {
        // All rows are measured in the first window's coordinates, which cover the 1280x800
        // primary screen.
        return QRect(widget->mapTo(&window(0), QPoint(0, 0)), widget->size());
    };
    // The gap between a row and the next one, and a row's centre across the screen.
    const auto gap = [&](const QWidget* above, const QWidget* below) {
        // QRect::bottom is top + height - 1, hence the +1. For example, a row spanning y 100 to
        // 139 with the next row's top at 158 gives a gap of 18.
        return inWindow(below).top() - (inWindow(above).bottom() + 1);
    };
    const auto centreX = [&](const QWidget* row) {
        const QRect r = inWindow(row);
        // Halving in double keeps half pixels: left 510 and width 261 give 640.5, within 1 of 640.
        return r.left() + r.width() / 2.0;
    };
    // In hundredths, as a person gives an alpha; the colour holds it in 8 bits.
    const auto alpha = [](const QWidget* widget, QPalette::ColorRole role) {
        // For example, 0.95 is stored as 242, and 242/255 = 0.949, which rounds back to 0.95.
        return std::round(widget->palette().color(role).alpha() / 255.0 * 100) / 100;
    };
    // The midpoint from the clock's top to the quit hint's last row plus one, expected at 400,
    // half the first screen's 800.
    const double columnCentreY = (inWindow(clock).top() + inWindow(quitHint).bottom() + 1) / 2.0;

    struct Number {
        const char* what;
        double shown;
        double expected;
    };
    const Number numbers[] = {
        {"clock size", double(clock->font().pixelSize()), 96},
        {"clock weight", double(clock->font().weight()), QFont::Thin},
        {"clock alpha", alpha(clock, QPalette::WindowText), 0.95},
        {"message size", double(message->font().pixelSize()), 34},
        {"message weight", double(message->font().weight()), QFont::Medium},
        {"message alpha", alpha(message, QPalette::WindowText), 0.9},
        {"hint size", double(hint->font().pixelSize()), 14},
        {"hint weight", double(hint->font().weight()), QFont::Normal},
        {"hint alpha", alpha(hint, QPalette::WindowText), 0.5},
        {"field size", double(field->font().pixelSize()), 18},
        {"field weight", double(field->font().weight()), QFont::Normal},
        {"field width", double(field->width()), 260},
        {"quit hint size", double(quitHint->font().pixelSize()), 12},
        {"quit hint weight", double(quitHint->font().weight()), QFont::Normal},
        {"quit hint alpha", alpha(quitHint, QPalette::WindowText), 0.3},
        {"gap clock-message", double(gap(clock, message)), 18},
        {"gap message-hint", double(gap(message, hint)), 34},
        {"gap hint-field", double(gap(hint, field)), 18},
        {"gap field-quit hint", double(gap(field, quitHint)), 28},
        {"clock centre x", centreX(clock), 640},
        {"message centre x", centreX(message), 640},
        {"hint centre x", centreX(hint), 640},
        {"field centre x", centreX(field), 640},
        {"quit hint centre x", centreX(quitHint), 640},
        {"column centre y", columnCentreY, 400},
        {"dimming alpha, first screen", alpha(window(0).dimming(), QPalette::Window), 0.55},
        {"dimming alpha, second screen", alpha(window(1).dimming(), QPalette::Window), 0.55},
        {"first window x", double(window(0).x()), 0},
        {"first window y", double(window(0).y()), 0},
        {"first window width", double(window(0).width()), 1280},
        {"first window height", double(window(0).height()), 800},
        {"second window x", double(window(1).x()), 1280},
        {"second window y", double(window(1).y()), 0},
        {"second window width", double(window(1).width()), 800},
        {"second window height", double(window(1).height()), 600},
    };
    for (const Number& number : numbers) {
        // Centres may fall on half a pixel.
        EXPECT_NEAR(number.shown, number.expected, 1) << number.what;
        // Only names containing "centre", column centre y included, keep the one-pixel allowance;
        // every other number must match exactly.
        if (std::string_view(number.what).find("centre") == std::string_view::npos) {
            EXPECT_DOUBLE_EQ(number.shown, number.expected) << number.what;
        }
    }
}

TEST_F(OverlayContentTest, FiveRowsWithTheirTextsAndLooks) {
    overlay.config.message = "Time to sleep";
    overlay.show();

    // "23:45" comes from the fixture clock at 23:45:30 in TZ UTC0. The hint's 5 minutes assumes
    // the default config's grace time.
    const std::pair<QLabel*, QString> labels[] = {
        {overlay.clockLabel(), "23:45"},
        {overlay.messageLabel(), "Time to sleep"},
        {overlay.hintLabel(), "Enter your code for 5 more minutes"},
        {overlay.quitHintLabel(), "Stuck? Press Ctrl+Q to quit Vesperlock"},
    };
    for (const auto& [label, text] : labels) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(label->text(), text);
        // rgb() drops alpha, so this checks only that each label is white; the alphas are checked
        // in the table test.
        EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), qRgb(255, 255, 255));
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
    }

    QLineEdit* field = overlay.field();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), "Unlock code");
    // The mask drops the vertical bits, so the field's vertical alignment may be anything.
    EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(field->accessibleName(), "Unlock code");
}

TEST_F(OverlayContentTest, AnyMessageFitsOnOneLineAndLeavesTheFieldOnScreen) {
    struct Case {
        const char* what;
        std::string message;
        bool shortened;
    };
    const Case cases[] = {
        {"short", "Lights out", false},
        {"very long", std::string(200000, 'w'), true},
        {"many lines",
         [] {
             std::string text;
             for (int i = 0; i < 5000; ++i) {
                 text += "line\n";
             }
             return text;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overlay.config.message = c.message;
        // Each case shows afresh and hides at the end, so each message is laid out from its own
        // config.
        overlay.show();
        window(0).layout()->activate();
        QApplication::processEvents();
        const QRect screen = window(0).rect();
        const auto inWindow = [this](const QWidget* widget) {
            return QRect(widget->mapTo(&window(0), QPoint(0, 0)), widget->size());
        };
        EXPECT_TRUE(screen.contains(inWindow(overlay.messageLabel())));
        EXPECT_TRUE(screen.contains(inWindow(overlay.field())));
        EXPECT_TRUE(screen.contains(inWindow(overlay.quitHintLabel())));
        // Shortened text ends in U+2026, the horizontal ellipsis, and text that fits has none.
        EXPECT_EQ(overlay.messageLabel()->text().endsWith(QChar(0x2026)), c.shortened);
        EXPECT_FALSE(overlay.messageLabel()->text().contains('\n'));
        overlay.hide();
    }
}

TEST_F(OverlayContentTest, EveryLineBreakInTheMessageBecomesASpace) {
    struct Case {
        const char* what;
        const char* separator;
    };
    const Case cases[] = {
        {"line separator U+2028", "\u2028"},
        {"paragraph separator U+2029", "\u2029"},
        {"next line U+0085", "\u0085"},
        {"vertical tab", "\v"},
        {"form feed", "\f"},
        {"carriage return and newline", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = "Sleep";
        for (int i = 0; i < 400; ++i) {
            message += c.separator;
        }
        overlay.config.message = message + "now";
        overlay.show();
        window(0).layout()->activate();
        QLabel* label = overlay.messageLabel();
        // The separators after "Sleep" must have become a space, as the prefix shows.
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Sleep ")));
        for (const QChar character : label->text()) {
            // U+0085, \v, \f, \r and \n are all category Cc (Other_Control), so this loop catches
            // each case's separator left in the text.
            EXPECT_FALSE(character.category() == QChar::Separator_Line ||
                         character.category() == QChar::Separator_Paragraph ||
                         character.category() == QChar::Other_Control)
                << "U+" << std::hex << int(character.unicode());
        }
        // One line high, and the window its screen's size.
        EXPECT_EQ(label->sizeHint().height(), QFontMetrics(label->font()).height());
        // However long the flattened text, the first window still matches its screen exactly.
        EXPECT_EQ(window(0).geometry(), window(0).targetScreen()->geometry());
        overlay.hide();
    }
}

TEST_F(OverlayContentTest, HintTellsWhetherACodeIsSet) {
    struct Case {
        std::string digest;
        std::int64_t graceMinutes;
        QString hint;
    };
    // Any non-empty digest, even " ", counts as a set code, and only the empty one asks for a
    // code. The hint says "minutes" even for 1.
    const Case cases[] = {
        {SleepConfig::hash("1234"), 5, "Enter your code for 5 more minutes"},
        {SleepConfig::hash("1234"), 1, "Enter your code for 1 more minutes"},
        {SleepConfig::hash("1234"), 120, "Enter your code for 120 more minutes"},
        {" ", 5, "Enter your code for 5 more minutes"},
        {"", 5, "Set an unlock code in Vesperlock Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        overlay.config.passcodeSHA256 = c.digest;
        overlay.config.graceMinutes = c.graceMinutes;
        overlay.show();
        EXPECT_EQ(hint(), c.hint);
        overlay.hide();
    }
}

TEST_F(OverlayContentTest, ClockShowsLocalHoursAndMinutesAtEveryRefresh) {
    overlay.show();
    EXPECT_EQ(overlay.clockLabel()->text(), "23:45");

    // 23:45:30 plus 30 s reaches 23:46:00, and 14 more minutes reach midnight, which shows both
    // fields zero-padded.
    clock.advance(30s); // 23:46:00
    overlay.refreshClock();
    EXPECT_EQ(overlay.clockLabel()->text(), "23:46");

    clock.advance(14min); // 00:00:00, two digits each
    overlay.refreshClock();
    EXPECT_EQ(overlay.clockLabel()->text(), "00:00");

    // The zone is read afresh: five and a half hours ahead of UTC.
    environment.set("TZ", "IST-5:30");
    overlay.refreshClock();
    EXPECT_EQ(overlay.clockLabel()->text(), "05:30");
}

TEST_F(OverlayContentTest, TheCodeFieldHasTheKeyboardOnceShown) {
    overlay.show();
    // The window's focus widget is set when shown, but window activation is asynchronous, so
    // application-wide focus is polled with eventually.
    EXPECT_EQ(window(0).focusWidget(), overlay.field());
    EXPECT_TRUE(
        eventually([&] { return QGuiApplication::focusWindow() == window(0).windowHandle(); }));
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == overlay.field(); }));
}

TEST_F(OverlayContentTest, RefreshClockGivesTheFieldItsFocusBackWithinItsWindow) {
    overlay.show();
    // With focus cleared first, the check after refreshClock proves that refreshClock restores it.
    overlay.field()->clearFocus();
    ASSERT_NE(window(0).focusWidget(), overlay.field());

    overlay.refreshClock();

    EXPECT_EQ(window(0).focusWidget(), overlay.field());
}

TEST_F(OverlayContentTest, AnotherWindowOfTheApplicationHandsTheKeyboardBack) {
    overlay.show();
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == overlay.field(); }));

    // The user clicks the second screen's window, or a settings window opens beneath.
    QWidget other;
    other.show();
    // First the overlay's own second window, then an unrelated top-level widget of the same
    // application.
    for (QWidget* activated : {static_cast<QWidget*>(&window(1)), &other}) {
        QWindow* taken = activated->windowHandle();
        bool tookIt = false;
        const auto watch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &overlay,
                                            [&](QWindow* focus) { tookIt |= focus == taken; });
        activated->activateWindow();
        EXPECT_TRUE(eventually([&] {
            return tookIt && QGuiApplication::focusWindow() == window(0).windowHandle() &&
                   QApplication::focusWidget() == overlay.field();
        })) << "the keyboard went to the other window ("
            << tookIt << ") and came back";
        // The lambda captures this iteration's locals by reference, so it is disconnected before
        // they go out of scope.
        QObject::disconnect(watch);
    }
}

TEST_F(OverlayContentTest, RightCodeUnlocksOnceWithTheFieldEmptied) {
    overlay.show();
    QLineEdit* field = overlay.field();
    QString textAtUnlock = "not called";
    QString hintAtUnlock;
    // What the field and the hint hold when the unlock arrives, before the hand-over hides them.
    QObject::disconnect(&overlay, &Overlay::unlocked, nullptr, nullptr);
    QObject::connect(&overlay, &Overlay::unlocked, &overlay, [&] {
        textAtUnlock = field->text();
        hintAtUnlock = hint();
        ++unlocks;
        overlay.hide();
    });

    enter("1234");

    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(textAtUnlock, "");
    EXPECT_EQ(hintAtUnlock, "Enter your code for 5 more minutes");
    // The replacement handler hides the overlay too, so no windows remain.
    EXPECT_TRUE(overlay.windows().empty());
}

TEST_F(OverlayContentTest, EnterOnTheKeypadSubmitsToo) {
    overlay.show();
    QTest::keyClicks(overlay.field(), "1234");
    // The keypad's Enter key, a different key code from Return, must submit as well.
    QTest::keyClick(overlay.field(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, ShortcutsTypeNothingIntoTheCode) {
    overlay.show();
    // Alt and Super combinations are the desktop's shortcuts (Super+D, Alt+Tab), which reach the
    // overlay while it holds the keyboard: typed into the masked field they would spoil the code
    // unseen.
    QTest::keyClick(overlay.field(), Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(overlay.field(), Qt::Key_D, Qt::MetaModifier);
    QTest::keyClick(overlay.field(), Qt::Key_Tab, Qt::AltModifier);
    // The field stays empty after the shortcuts, and the right code still unlocks, so none of them
    // added hidden characters.
    EXPECT_EQ(overlay.field()->text(), "");
    enter("1234");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WrongCodeIsReportedInRedAndTheOverlayStays) {
    overlay.show();

    enter("4321");

    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(overlay.field()->text(), "");
    EXPECT_EQ(hint(), "Wrong code");
    // The wrong-code hint is red (255, 59, 48) at 0.85 alpha, and the text field is emptied.
    EXPECT_EQ(hintColor(), withAlpha(QColor(255, 59, 48), 0.85));
    // Both windows, one for each screen, stay up.
    EXPECT_EQ(overlay.windows().size(), 2u);

    // Each Return is judged on its own: the right code still works afterwards.
    enter("1234");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, EmptyEntryIsJudgedLikeAnyOtherText) {
    overlay.show();
    enter("");
    EXPECT_EQ(hint(), "Wrong code");

    // Once the digest is hash(""), an empty entry is the right code.
    overlay.config.passcodeSHA256 = SleepConfig::hash("");
    enter("");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WithoutACodeReturnOnlyExplains) {
    overlay.config.passcodeSHA256 = "";
    overlay.show();
    // The hint starts with the same text; make it differ to see the rewrite.
    overlay.hintLabel()->setText("something else");

    enter("1234");

    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(overlay.field()->text(), "");
    EXPECT_EQ(hint(), "Set an unlock code in Vesperlock Settings");
    // The hint keeps its normal white at 0.5 alpha, not the wrong-code red.
    EXPECT_EQ(hintColor(), withAlpha(Qt::white, 0.5));
}

TEST_F(OverlayContentTest, OtherEditingKeysAreTheFieldsOwn) {
    overlay.show();
    QTest::keyClicks(overlay.field(), "12");
    // After typing "12", Left and Right move the cursor back to the end, Backspace deletes "2",
    // and Escape changes nothing.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace}) {
        QTest::keyClick(overlay.field(), key);
    }
    EXPECT_EQ(overlay.field()->text(), "1") << "the field performed the deletion";
    EXPECT_EQ(hint(), "Enter your code for 5 more minutes");
    EXPECT_EQ(unlocks, 0);
}

TEST_F(OverlayContentTest, RightCodeWithNobodyListeningOnlyEmptiesTheField) {
    // With no slot on unlocked, nothing hides the overlay, so its two windows remain after a right
    // code.
    QObject::disconnect(&overlay, &Overlay::unlocked, nullptr, nullptr);
    overlay.show();
    enter("1234");
    EXPECT_EQ(overlay.field()->text(), "");
    EXPECT_EQ(hint(), "Enter your code for 5 more minutes");
    EXPECT_EQ(overlay.windows().size(), 2u);
}

TEST_F(OverlayContentTest, CodeIsCheckedAgainstTheConfigurationHeldAtReturn) {
    overlay.show();
    // The digest changes after show, so the old code fails and the new one works: Return reads the
    // config when it is pressed.
    overlay.config.passcodeSHA256 = SleepConfig::hash("new code");

    enter("1234");
    EXPECT_EQ(unlocks, 0);
    enter("new code");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WrongCodeHintLastsUntilTheOverlayIsRebuilt) {
    overlay.show();
    enter("0000");
    // A clock refresh leaves the wrong-code hint alone; only hide followed by show restores the
    // normal text and colour.
    overlay.refreshClock();
    EXPECT_EQ(hint(), "Wrong code");

    overlay.hide();
    overlay.show();
    EXPECT_EQ(hint(), "Enter your code for 5 more minutes");
    EXPECT_EQ(hintColor(), withAlpha(Qt::white, 0.5));
}

} // namespace
} // namespace vesperlock::test
