#pragma once

#include "platform/Desktop.h"
#include "platform/fake/FakeApplication.h"
#include "platform/fake/FakeConsole.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeEventLoop.h"
#include "platform/fake/FakeFormHost.h"
#include "platform/fake/FakeLoginItemService.h"
#include "platform/fake/FakeSecureTextField.h"
#include "platform/fake/FakeStackView.h"
#include "platform/fake/FakeStatusBar.h"
#include "platform/fake/FakeTextField.h"
#include "platform/fake/FakeTextView.h"
#include "platform/fake/FakeView.h"
#include "platform/fake/FakeVisualEffectView.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/Journal.h"
#include "platform/fake/TextFieldRecord.h"
#include "platform/fake/ViewRecord.h"

#include <string_view>

namespace vesperlock::platform::fake {

// The in-memory desktop for tests: every part records what the logic does and can be driven as
// the user and the system would, in virtual time. Declare it before the objects under test so it
// outlives them.
//
// The parts (each accessor returns the fake type, so the driving API is at hand):
// - eventLoop(): the virtual clock (setNow, advance, advanceTo; timers and delayed tasks fire in
//   deadline order, each at its own deadline; pendingCount, nextDeadline).
// - application(): accessory policy, delegate, run() (launch call, then virtual time until
//   terminate() or setRunLimit()), activations(), terminations(), terminationStatus().
// - environment(): setArguments, setVariable, unsetVariable, setConfigDirectories.
// - console(): outputLines() and errorLines(), each in order.
// - statusBar(): item(), menu() of the first status item, setItemsHaveButton,
//   setSymbolMissing; FakeMenu::item(title)->choose() plays a menu click.
// - windowSystem(): setScreens, setShieldingWindowLevel, setOpenPanelAnswer; windows() (live, in
//   creation order), keyWindow(), constraintErrors(), openPanels(). Each FakeWindow records its
//   settings, calls() and orderCalls(), takes pressKey(event) (hooks first) and focus(responder).
//   Views: ViewRecord::of(view) gives a view's recorded settings and tree; cast to FakeStackView,
//   FakeVisualEffectView, FakeSecureTextField (type, sendCommand, beginEditing), FakeFormHost
//   (setText, step, setOn, press) or TextFieldRecord::of(view) for the specifics.
// - loginItemService(): setStatus, setRegisterFailure, setUnregisterFailure, call counts.
// - journal(): one ordered record of effects across all parts.
class FakeDesktop final : public Desktop {
public:
    FakeDesktop();

    FakeApplication& application() override { return application_; }
    FakeEventLoop& eventLoop() override { return loop_; }
    FakeEnvironment& environment() override { return environment_; }
    FakeConsole& console() override { return console_; }
    FakeStatusBar& statusBar() override { return statusBar_; }
    FakeWindowSystem& windowSystem() override { return windowSystem_; }
    FakeLoginItemService& loginItemService() override { return loginItems_; }
    Journal& journal() { return journal_; }

    // Shortcuts for the common moves.
    double now() const { return loop_.now(); }
    void setNow(double moment) { loop_.setNow(moment); }
    void advance(double seconds) { loop_.advance(seconds); }
    void setScreens(std::vector<Screen> screens) { windowSystem_.setScreens(std::move(screens)); }
    const std::vector<std::string>& outputLines() const { return console_.outputLines(); }
    // Offers a key press to the key window; false when there is none or its hooks did not
    // handle it.
    bool pressKey(const KeyEvent& event);
    // Chooses the first status item's menu item titled `title`; false when there is none.
    bool chooseMenuItem(std::string_view title);

private:
    Journal journal_;
    FakeEventLoop loop_;
    FakeApplication application_;
    FakeEnvironment environment_;
    FakeConsole console_;
    FakeStatusBar statusBar_;
    FakeWindowSystem windowSystem_;
    FakeLoginItemService loginItems_;
};

} // namespace vesperlock::platform::fake
