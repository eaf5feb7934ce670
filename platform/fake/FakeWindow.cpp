/*
 * Each setter stores its value and logs the call twice: to the window's own call list, and to the
 * system journal prefixed with the window id. Focus goes through assignFirstResponder(), which is
 * shared by makeFirstResponder() (the app's call, counted and logged) and focus() (the user's
 * action, journaled only). selfResponder_ stands in for the window as first responder. The window
 * system holds key-window state, and pressKey() offers each event to the hooks before keeping it
 * as unhandled.
 */
#include "platform/fake/FakeWindow.h"

#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/Journal.h"

namespace vesperlock::platform::fake {

namespace {

std::string boolText(bool value) {
    return value ? "true" : "false";
}

std::string rectText(const Rect& rect) {
    return "(" + Journal::number(rect.x) + ", " + Journal::number(rect.y) + ", " +
           Journal::number(rect.width) + ", " + Journal::number(rect.height) + ")";
}

// A responder that has no ViewRecord prints as '?'.
std::string describe(const Responder* responder) {
    if (responder == nullptr) {
        return "null";
    }
    const ViewRecord* record = ViewRecord::of(responder);
    return record != nullptr ? record->describe() : "?";
}

} // namespace

FakeWindow::FakeWindow(FakeWindowSystem& system, int id, const Rect& contentRect,
                       std::uint64_t styleMask, std::uint64_t backing, bool defer,
                       WindowHooks* hooks)
    : system_(system), id_(id), contentRect_(contentRect), styleMask_(styleMask), backing_(backing),
      defer_(defer), hooks_(hooks), frame_(contentRect) {}

// Focus moves to the window and the content view is detached before it is freed, so nothing is
// left pointing into freed views; the system is told last.
FakeWindow::~FakeWindow() {
    firstResponder_ = &selfResponder_;
    if (ViewRecord* content = contentRecord()) {
        content->setHostWindow(nullptr);
    }
    contentView_.reset();
    system_.windowGone(*this);
}

void FakeWindow::log(std::string call) {
    system_.journal().add("window " + std::to_string(id_) + ": " + call);
    calls_.push_back(std::move(call));
}

void FakeWindow::setLevel(std::int64_t level) {
    level_ = level;
    log("setLevel(" + std::to_string(level) + ")");
}

void FakeWindow::setOpaque(bool opaque) {
    opaque_ = opaque;
    log("setOpaque(" + boolText(opaque) + ")");
}

void FakeWindow::setBackgroundColor(const Color& color) {
    backgroundColor_ = color;
    // The table is indexed by the color name's enum value, so these names must follow that enum's
    // order.
    const char* names[] = {"clear", "black", "white", "systemRed"};
    log(std::string("setBackgroundColor(") + names[static_cast<int>(color.name)] + "@" +
        Journal::number(color.alpha) + ")");
}

void FakeWindow::setIgnoresMouseEvents(bool ignores) {
    ignoresMouseEvents_ = ignores;
    log("setIgnoresMouseEvents(" + boolText(ignores) + ")");
}

void FakeWindow::setHasShadow(bool hasShadow) {
    hasShadow_ = hasShadow;
    log("setHasShadow(" + boolText(hasShadow) + ")");
}

void FakeWindow::setCollectionBehavior(std::uint64_t behavior) {
    collectionBehavior_ = behavior;
    log("setCollectionBehavior(" + std::to_string(behavior) + ")");
}

void FakeWindow::setFrame(const Rect& frame, bool display) {
    frame_ = frame;
    frameDisplay_ = display;
    if (ViewRecord* content = contentRecord()) {
        // The content view keeps filling the window at the origin; for example, a (100, 50, 800,
        // 600) frame gives the content (0, 0, 800, 600).
        content->setFrameRect({0, 0, frame.width, frame.height});
    }
    log("setFrame(" + rectText(frame) + ", " + boolText(display) + ")");
}

void FakeWindow::setContentView(std::unique_ptr<View> view) {
    if (ViewRecord* old = contentRecord()) {
        // If focus was inside the outgoing view, it goes back to the window before that view is
        // released by the assignment below.
        if (old->contains(firstResponder_)) {
            firstResponder_ = &selfResponder_;
        }
        old->setHostWindow(nullptr);
    }
    contentView_ = std::move(view);
    ViewRecord* content = contentRecord();
    if (content != nullptr) {
        content->setHostWindow(this);
        content->setFrameRect({0, 0, frame_.width, frame_.height});
    }
    // A null view logs as '?'.
    log("setContentView(" + (content != nullptr ? content->describe() : std::string("?")) + ")");
}

void FakeWindow::setTitle(std::string title) {
    log("setTitle('" + title + "')");
    title_ = std::move(title);
}

void FakeWindow::setReleasedWhenClosed(bool released) {
    releasedWhenClosed_ = released;
    log("setReleasedWhenClosed(" + boolText(released) + ")");
}

void FakeWindow::center() {
    ++centerCount_;
    log("center");
}

bool FakeWindow::canBecomeKey() const {
    // Hooks decide when present; otherwise only a titled window can become key.
    return hooks_ != nullptr ? hooks_->canBecomeKey() : (styleMask_ & WindowStyleMask::Titled) != 0;
}

bool FakeWindow::isKey() const {
    return system_.keyWindow() == this;
}

void FakeWindow::makeKeyAndOrderFront() {
    orderCalls_.push_back(OrderCall::MakeKeyAndOrderFront);
    visible_ = true;
    // The window is shown even when it cannot become key; the key window then stays unchanged.
    if (canBecomeKey()) {
        system_.setKeyWindow(this);
    }
    log("makeKeyAndOrderFront");
}

void FakeWindow::orderFrontRegardless() {
    orderCalls_.push_back(OrderCall::OrderFrontRegardless);
    visible_ = true;
    log("orderFrontRegardless");
}

void FakeWindow::orderOut() {
    orderCalls_.push_back(OrderCall::OrderOut);
    visible_ = false;
    // Hiding clears the system's key window only when this window holds it.
    if (isKey()) {
        system_.setKeyWindow(nullptr);
    }
    log("orderOut");
}

bool FakeWindow::assignFirstResponder(Responder* responder) {
    // Null or the window itself always succeeds and returns focus to the window.
    if (responder == nullptr || responder == &selfResponder_) {
        firstResponder_ = &selfResponder_;
        return true;
    }
    ViewRecord* record = ViewRecord::of(responder);
    // Views in another window, or in none, are refused.
    if (record == nullptr || record->fakeWindow() != this) {
        return false;
    }
    // The view may hand focus to another responder, as a secure field hands it to its field
    // editor; a null result means the view refuses.
    Responder* taking = record->responderWhenFocused();
    if (taking == nullptr) {
        return false;
    }
    firstResponder_ = taking;
    return true;
}

bool FakeWindow::makeFirstResponder(Responder* responder) {
    ++makeFirstResponderCount_;
    bool accepted = assignFirstResponder(responder);
    // The window's own responder logs as 'window'.
    log("makeFirstResponder(" + (responder == &selfResponder_ ? "window" : describe(responder)) +
        ") -> " + boolText(accepted));
    return accepted;
}

bool FakeWindow::focus(Responder* responder) {
    bool accepted = assignFirstResponder(responder);
    system_.journal().add("window " + std::to_string(id_) + ": user focus " +
                          (responder == &selfResponder_ ? "window" : describe(responder)) + " -> " +
                          boolText(accepted));
    return accepted;
}

bool FakeWindow::pressKey(const KeyEvent& event) {
    // Hooks that handle the key consume it; otherwise the event is kept in standardKeys_ and false
    // is returned.
    if (hooks_ != nullptr && hooks_->performKeyEquivalent(event)) {
        return true;
    }
    standardKeys_.push_back(event);
    return false;
}

} // namespace vesperlock::platform::fake
