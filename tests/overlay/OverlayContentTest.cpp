#include "tests/overlay/OverlayTest.h"

#include <QGuiApplication>
#include <QLayout>
#include <QSignalSpy>

#include <cctype>

namespace vesperlock::test {
namespace {

class OverlayContentTest : public OverlayTest {
protected:
    OverlayContentTest() {
        overlay.config.passcodeSHA256 = SleepConfig::hash("1234");
        // As the controller's hand-over does: the overlay is gone before Return returns.
        QObject::connect(&overlay, &Overlay::unlocked, &overlay, [this] {
            ++unlocks;
            overlay.hide();
        });
    }

    QString hint() const { return overlay.hintLabel()->text(); }
    QColor hintColor() const { return overlay.hintLabel()->palette().color(QPalette::WindowText); }

    int unlocks = 0;
};

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

TEST_F(OverlayContentTest, FiveRowsWithTheirTextsSizesWeightsAndColours) {
    overlay.config.message = "Time to sleep";
    overlay.show();

    struct Row {
        QWidget* widget;
        QString text;
        int pixelSize;
        QFont::Weight weight;
        double alpha;
    };
    const Row rows[] = {
        {overlay.clockLabel(), "23:45", 96, QFont::Thin, 0.95},
        {overlay.messageLabel(), "Time to sleep", 34, QFont::Medium, 0.9},
        {overlay.hintLabel(), "Enter your code for 5 more minutes", 14, QFont::Normal, 0.5},
        {overlay.quitHintLabel(), "Stuck? Press ⌘Q to quit Vesperlock", 12, QFont::Normal, 0.3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        auto* label = qobject_cast<QLabel*>(row.widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(label->font().pixelSize(), row.pixelSize);
        EXPECT_EQ(label->font().weight(), row.weight);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), withAlpha(Qt::white, row.alpha));
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        EXPECT_FALSE(label->autoFillBackground());
        EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
    }

    QLineEdit* field = overlay.field();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), "Unlock code");
    EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(field->font().pixelSize(), 18);
    EXPECT_EQ(field->font().weight(), QFont::Normal);
    EXPECT_EQ(field->width(), 260);
    EXPECT_FALSE(field->testAttribute(Qt::WA_MacShowFocusRect));
}

TEST_F(OverlayContentTest, RowsAreCentredWithTheirGaps) {
    overlay.config.message = "A message long enough to be the widest row of them all";
    overlay.show();
    window(0).layout()->activate();
    QApplication::processEvents();

    const QWidget* rows[] = {overlay.clockLabel(), overlay.messageLabel(), overlay.hintLabel(),
                             overlay.field(), overlay.quitHintLabel()};
    const int gaps[] = {18, 34, 18, 28};
    const auto inWindow = [this](const QWidget* widget) {
        return QRect(widget->mapTo(&window(0), QPoint(0, 0)), widget->size());
    };
    for (std::size_t i = 0; i + 1 < std::size(rows); ++i) {
        const QRect above = inWindow(rows[i]);
        const QRect below = inWindow(rows[i + 1]);
        EXPECT_EQ(below.top() - (above.bottom() + 1), gaps[i]) << "gap after row " << i;
    }
    for (const QWidget* row : rows) {
        const QRect r = inWindow(row);
        EXPECT_NEAR(r.left() + r.width() / 2.0, 640, 1) << "centred across the screen";
    }
    const int top = inWindow(rows[0]).top();
    const int bottom = inWindow(rows[4]).bottom() + 1;
    EXPECT_NEAR((top + bottom) / 2.0, 400, 1) << "centred down the screen";
}

TEST_F(OverlayContentTest, HintTellsWhetherACodeIsSet) {
    struct Case {
        std::string digest;
        std::int64_t graceMinutes;
        QString hint;
    };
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

    clock.advance(30); // 23:46:00
    overlay.refreshClock();
    EXPECT_EQ(overlay.clockLabel()->text(), "23:46");

    clock.advance(14 * 60); // 00:00:00, two digits each
    overlay.refreshClock();
    EXPECT_EQ(overlay.clockLabel()->text(), "00:00");

    // The zone is read afresh: five and a half hours ahead of UTC.
    environment.set("TZ", "IST-5:30");
    overlay.refreshClock();
    EXPECT_EQ(overlay.clockLabel()->text(), "05:30");
}

TEST_F(OverlayContentTest, TheCodeFieldHasTheKeyboardOnceShown) {
    overlay.show();
    EXPECT_EQ(window(0).focusWidget(), overlay.field());
    EXPECT_TRUE(
        eventually([&] { return QGuiApplication::focusWindow() == window(0).windowHandle(); }));
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == overlay.field(); }));
}

TEST_F(OverlayContentTest, RefreshClockGivesTheFieldItsFocusBackWithinItsWindow) {
    overlay.show();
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
    for (QWidget* activated : {static_cast<QWidget*>(&window(1)), &other}) {
        activated->activateWindow();
        EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == overlay.field(); }));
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
    EXPECT_TRUE(overlay.windows().empty());
}

TEST_F(OverlayContentTest, EnterOnTheKeypadSubmitsToo) {
    overlay.show();
    QTest::keyClicks(overlay.field(), "1234");
    QTest::keyClick(overlay.field(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, StoredDigestIsComparedInLowerCase) {
    std::string upper = SleepConfig::hash("1234");
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    overlay.config.passcodeSHA256 = upper;
    overlay.show();
    enter("1234");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WrongCodeIsReportedInRedAndTheOverlayStays) {
    overlay.show();

    enter("4321");

    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(overlay.field()->text(), "");
    EXPECT_EQ(hint(), "Wrong code");
    EXPECT_EQ(hintColor(), withAlpha(QColor(255, 59, 48), 0.85));
    EXPECT_EQ(overlay.windows().size(), 2u);

    // Each Return is judged on its own: the right code still works afterwards.
    enter("1234");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, EmptyEntryIsJudgedLikeAnyOtherText) {
    overlay.show();
    enter("");
    EXPECT_EQ(hint(), "Wrong code");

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
    EXPECT_EQ(hintColor(), withAlpha(Qt::white, 0.5));
}

TEST_F(OverlayContentTest, OtherEditingKeysAreTheFieldsOwn) {
    overlay.show();
    QTest::keyClicks(overlay.field(), "12");
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace}) {
        QTest::keyClick(overlay.field(), key);
    }
    EXPECT_EQ(overlay.field()->text(), "1") << "the field performed the deletion";
    EXPECT_EQ(hint(), "Enter your code for 5 more minutes");
    EXPECT_EQ(unlocks, 0);
}

TEST_F(OverlayContentTest, RightCodeWithNobodyListeningOnlyEmptiesTheField) {
    QObject::disconnect(&overlay, &Overlay::unlocked, nullptr, nullptr);
    overlay.show();
    enter("1234");
    EXPECT_EQ(overlay.field()->text(), "");
    EXPECT_EQ(hint(), "Enter your code for 5 more minutes");
    EXPECT_EQ(overlay.windows().size(), 2u);
}

TEST_F(OverlayContentTest, CodeIsCheckedAgainstTheConfigurationHeldAtReturn) {
    overlay.show();
    overlay.config.passcodeSHA256 = SleepConfig::hash("new code");

    enter("1234");
    EXPECT_EQ(unlocks, 0);
    enter("new code");
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WrongCodeHintLastsUntilTheOverlayIsRebuilt) {
    overlay.show();
    enter("0000");
    overlay.refreshClock();
    EXPECT_EQ(hint(), "Wrong code");

    overlay.hide();
    overlay.show();
    EXPECT_EQ(hint(), "Enter your code for 5 more minutes");
    EXPECT_EQ(hintColor(), withAlpha(Qt::white, 0.5));
}

} // namespace
} // namespace vesperlock::test
