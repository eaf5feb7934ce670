#include "tests/overlay/OverlayFixture.h"

namespace vesperlock::test {
namespace {

using platform::Color;
using platform::ColorName;
using platform::EditCommand;
using platform::Font;
using platform::FontWeight;
using platform::LayoutAttribute;
using platform::TextAlignment;

// 2024-01-15 23:45:30 UTC.
constexpr double lateEvening = 1705362330.0;

class OverlayContentTest : public OverlayFixture {
protected:
    OverlayContentTest() {
        desktop.setNow(lateEvening);
        overlay.config.passcodeSHA256 = SleepConfig::hash("1234");
        overlay.onUnlock = [this] {
            ++unlocks;
            // As the controller's hand-over does: the overlay is gone before Return returns.
            overlay.hide();
        };
    }

    fake::FakeStackView& stack() {
        auto* stack = dynamic_cast<fake::FakeStackView*>(backdrop(0).subviewRecord(1));
        EXPECT_NE(stack, nullptr);
        return *stack;
    }
    fake::TextFieldRecord& arranged(std::size_t index) {
        return *fake::TextFieldRecord::of(stack().arrangedSubviews().at(index));
    }
    // Types `code` into the field and presses Return, as the user does.
    std::optional<bool> enter(std::string_view code) {
        field().type(code);
        return field().sendCommand(EditCommand::InsertNewline);
    }

    int unlocks = 0;
};

TEST_F(OverlayContentTest, FiveViewsFromTopToBottomWithTheirLooks) {
    overlay.config.message = "Time to sleep";
    overlay.show();

    ASSERT_EQ(stack().arrangedSubviews().size(), 5u);
    EXPECT_EQ(stack().arrangedSubviews()[0], overlay.clockLabel());
    EXPECT_EQ(stack().arrangedSubviews()[2], overlay.hintLabel());
    EXPECT_EQ(stack().arrangedSubviews()[3], overlay.field());

    struct Label {
        std::size_t position;
        std::string text;
        Font font;
        Color color;
    };
    const Label labels[] = {
        {0, "23:45", {96, FontWeight::Thin}, {ColorName::White, 0.95}},
        {1, "Time to sleep", {34, FontWeight::Medium}, {ColorName::White, 0.9}},
        {2,
         "Enter your code for 5 more minutes",
         {14, FontWeight::Regular},
         {ColorName::White, 0.5}},
        {4,
         "Stuck? Press ⌘Q to quit Vesperlock",
         {12, FontWeight::Regular},
         {ColorName::White, 0.3}},
    };
    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        fake::TextFieldRecord& made = arranged(label.position);
        EXPECT_TRUE(made.madeAsLabel());
        EXPECT_EQ(made.text(), label.text);
        EXPECT_EQ(made.font(), label.font);
        EXPECT_EQ(made.textColor(), label.color);
        EXPECT_EQ(made.alignment(), TextAlignment::Center);
        EXPECT_EQ(made.backgroundColor(), Color{ColorName::Clear});
        EXPECT_EQ(made.bezeled(), false);
        EXPECT_EQ(made.editable(), false);
    }

    fake::FakeSecureTextField& code = field();
    EXPECT_EQ(code.text(), "");
    EXPECT_EQ(code.placeholder(), "Unlock code");
    EXPECT_EQ(code.alignment(), TextAlignment::Center);
    EXPECT_EQ(code.font(), (Font{18, FontWeight::Default}));
    EXPECT_FALSE(code.textColor().has_value());
    EXPECT_FALSE(code.bezeled().has_value());
    EXPECT_EQ(code.delegate(), &overlay);
    EXPECT_EQ(code.focusRingType(), 1);
    ASSERT_EQ(code.constraints().size(), 1u);
    const platform::LayoutConstraint& width = code.constraints()[0];
    EXPECT_EQ(width.firstAttribute, LayoutAttribute::Width);
    EXPECT_EQ(width.second, nullptr);
    EXPECT_EQ(width.constant, 260);
}

TEST_F(OverlayContentTest, StackIsCentredWithTheGivenGaps) {
    overlay.show();
    fake::FakeStackView& made = stack();

    EXPECT_EQ(made.orientation(), platform::StackOrientation::Vertical);
    EXPECT_EQ(made.alignment(), LayoutAttribute::CenterX);
    EXPECT_EQ(made.spacing(), 18);
    EXPECT_EQ(made.translatesAutoresizingMaskIntoConstraints(), false);
    EXPECT_EQ(made.gaps(), (std::vector<double>{18, 34, 18, 28}));

    ASSERT_EQ(made.constraints().size(), 2u);
    for (const auto& [constraint, attribute] :
         {std::pair{made.constraints()[0], LayoutAttribute::CenterX},
          std::pair{made.constraints()[1], LayoutAttribute::CenterY}}) {
        EXPECT_EQ(constraint.first, &made);
        EXPECT_EQ(constraint.firstAttribute, attribute);
        EXPECT_EQ(constraint.second, &backdrop(0));
        EXPECT_EQ(constraint.secondAttribute, attribute);
        EXPECT_EQ(constraint.constant, 0);
    }
    EXPECT_TRUE(desktop.windowSystem().constraintErrors().empty());
}

TEST_F(OverlayContentTest, HintTellsWhetherACodeIsSet) {
    struct Case {
        std::string digest;
        std::int64_t graceMinutes;
        std::string hint;
    };
    const Case cases[] = {
        {SleepConfig::hash("1234"), 5, "Enter your code for 5 more minutes"},
        {SleepConfig::hash("1234"), 1, "Enter your code for 1 more minutes"},
        {SleepConfig::hash("1234"), 120, "Enter your code for 120 more minutes"},
        {" ", 5, "Enter your code for 5 more minutes"},
        {"", 5, "Set an unlock code in Vesperlock Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        overlay.config.passcodeSHA256 = c.digest;
        overlay.config.graceMinutes = c.graceMinutes;
        overlay.show();
        EXPECT_EQ(hint().text(), c.hint);
        overlay.hide();
    }
}

TEST_F(OverlayContentTest, ClockShowsLocalHoursAndMinutesAtEveryRefresh) {
    overlay.show();
    fake::TextFieldRecord& clock = *fake::TextFieldRecord::of(overlay.clockLabel());
    EXPECT_EQ(clock.text(), "23:45");

    desktop.advance(30); // 23:46:00
    overlay.refreshClock();
    EXPECT_EQ(clock.text(), "23:46");

    desktop.advance(14 * 60); // 00:00:00, two digits each
    overlay.refreshClock();
    EXPECT_EQ(clock.text(), "00:00");

    // The zone is read afresh: five and a half hours ahead of UTC.
    useZone("IST-5:30");
    overlay.refreshClock();
    EXPECT_EQ(clock.text(), "05:30");
}

TEST_F(OverlayContentTest, ShowPutsTheCodeFieldIntoEditing) {
    overlay.show();

    EXPECT_NE(field().currentEditor(), nullptr);
    EXPECT_EQ(window(0).firstResponder(), field().currentEditor());
    EXPECT_EQ(window(0).makeFirstResponderCount(), 2);
}

TEST_F(OverlayContentTest, RefreshClockRestoresFocusOnlyWhenTheFieldLostIt) {
    overlay.show();
    int shown = window(0).makeFirstResponderCount();
    overlay.refreshClock();
    EXPECT_EQ(window(0).makeFirstResponderCount(), shown) << "the field is being edited already";

    window(0).focus(nullptr); // the window itself takes the role
    ASSERT_EQ(field().currentEditor(), nullptr);
    overlay.refreshClock();
    EXPECT_EQ(window(0).makeFirstResponderCount(), shown + 1);
    EXPECT_EQ(window(0).firstResponder(), field().currentEditor());
    EXPECT_NE(field().currentEditor(), nullptr);

    // Tab moves focus out of the field; the next refresh brings it back.
    field().sendCommand(EditCommand::InsertTab);
    ASSERT_EQ(field().currentEditor(), nullptr);
    overlay.refreshClock();
    EXPECT_NE(field().currentEditor(), nullptr);
}

TEST_F(OverlayContentTest, RefreshClockNeverTakesKeyWindowOrActivates) {
    desktop.setScreens(
        {platform::Screen{{0, 0, 1512, 982}}, platform::Screen{{1512, 0, 800, 600}}});
    overlay.show();
    window(1).makeKeyAndOrderFront(); // the user clicked the second screen
    window(0).focus(nullptr);

    overlay.refreshClock();

    EXPECT_EQ(desktop.windowSystem().keyWindow(), &window(1));
    EXPECT_EQ(desktop.application().activations().size(), 1u);
    EXPECT_NE(field().currentEditor(), nullptr);
}

TEST_F(OverlayContentTest, RightCodeUnlocksOnce) {
    overlay.show();
    fake::TextFieldRecord* hintBefore = &hint();
    std::string hintText = hintBefore->text();

    field().type("1234");
    fake::FakeSecureTextField* typedInto = &field();
    int hintSets = hintBefore->textSets();
    // The overlay hides during the callback, so check what it left behind through the callback.
    std::string textAtUnlock;
    overlay.onUnlock = [&] {
        ++unlocks;
        textAtUnlock = typedInto->text();
        EXPECT_EQ(hintBefore->textSets(), hintSets);
        overlay.hide();
    };
    std::optional<bool> handled = typedInto->sendCommand(EditCommand::InsertNewline);

    EXPECT_EQ(handled, true);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(textAtUnlock, "");
    EXPECT_TRUE(overlay.windows().empty());
    EXPECT_EQ(hintText, "Enter your code for 5 more minutes");
}

TEST_F(OverlayContentTest, StoredDigestIsComparedInLowerCase) {
    std::string upper = SleepConfig::hash("1234");
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    overlay.config.passcodeSHA256 = upper;
    overlay.show();

    EXPECT_EQ(enter("1234"), true);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WrongCodeIsReportedInRedAndTheOverlayStays) {
    overlay.show();

    EXPECT_EQ(enter("4321"), true);

    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(hint().text(), "Wrong code");
    EXPECT_EQ(hint().textColor(), (Color{ColorName::SystemRed, 0.85}));
    EXPECT_EQ(overlay.windows().size(), 1u);
    EXPECT_TRUE(field().standardActions().empty()) << "the editor must not act on a handled Return";

    // Each Return is judged on its own: the right code still works afterwards.
    EXPECT_EQ(enter("1234"), true);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, EmptyEntryIsJudgedLikeAnyOtherText) {
    overlay.show();
    EXPECT_EQ(enter(""), true);
    EXPECT_EQ(hint().text(), "Wrong code");

    overlay.config.passcodeSHA256 = SleepConfig::hash("");
    EXPECT_EQ(enter(""), true);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WithoutACodeReturnOnlyExplains) {
    overlay.config.passcodeSHA256 = "";
    overlay.show();
    // The hint starts with the same text; make it differ to see the rewrite.
    overlay.hintLabel()->setStringValue("something else");

    EXPECT_EQ(enter("1234"), true);

    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(hint().text(), "Set an unlock code in Vesperlock Settings");
    EXPECT_EQ(hint().textColor(), (Color{ColorName::White, 0.5}));
}

TEST_F(OverlayContentTest, OtherEditingCommandsAreLeftToTheEditor) {
    overlay.show();
    field().type("12");
    for (EditCommand command : {EditCommand::CancelOperation, EditCommand::MoveLeft,
                                EditCommand::DeleteBackward, EditCommand::InsertTab}) {
        EXPECT_EQ(field().sendCommand(command), false);
    }
    EXPECT_EQ(field().standardActions().size(), 4u);
    EXPECT_EQ(field().text(), "1") << "the editor performed the deletion";
    EXPECT_EQ(hint().text(), "Enter your code for 5 more minutes");
    EXPECT_EQ(unlocks, 0);
}

TEST_F(OverlayContentTest, ReturnFromSomethingOtherThanATextFieldIsNotHandled) {
    overlay.show();
    auto notAField = desktop.windowSystem().makeView({0, 0, 10, 10});
    auto textView = desktop.windowSystem().makeTextView();
    EXPECT_FALSE(overlay.control(*notAField, *textView, EditCommand::InsertNewline));
    EXPECT_EQ(hint().text(), "Enter your code for 5 more minutes");
}

TEST_F(OverlayContentTest, DirectCallWithAFreshTextViewUnlocks) {
    overlay.show();
    field().setStringValue("1234");
    auto textView = desktop.windowSystem().makeTextView();

    EXPECT_TRUE(overlay.control(*overlay.field(), *textView, EditCommand::InsertNewline));
    EXPECT_EQ(unlocks, 1);
    EXPECT_TRUE(overlay.windows().empty());
}

TEST_F(OverlayContentTest, RightCodeWithoutCallbackOnlyEmptiesTheField) {
    overlay.onUnlock = nullptr;
    overlay.show();
    EXPECT_EQ(enter("1234"), true);
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(hint().text(), "Enter your code for 5 more minutes");
    EXPECT_EQ(overlay.windows().size(), 1u);
}

TEST_F(OverlayContentTest, CodeIsCheckedAgainstTheConfigurationHeldAtReturn) {
    overlay.show();
    overlay.config.passcodeSHA256 = SleepConfig::hash("new code");

    EXPECT_EQ(enter("1234"), true);
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(enter("new code"), true);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(OverlayContentTest, WrongCodeHintLastsUntilTheOverlayIsRebuilt) {
    overlay.show();
    enter("0000");
    overlay.refreshClock();
    EXPECT_EQ(hint().text(), "Wrong code");

    overlay.hide();
    overlay.show();
    EXPECT_EQ(hint().text(), "Enter your code for 5 more minutes");
    EXPECT_EQ(hint().textColor(), (Color{ColorName::White, 0.5}));
}

} // namespace
} // namespace vesperlock::test
