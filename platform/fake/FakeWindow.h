#pragma once

#include "platform/KeyEvent.h"
#include "platform/Window.h"
#include "platform/WindowHooks.h"
#include "platform/fake/ViewRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace vesperlock::platform::fake {

class FakeWindowSystem;

enum class OrderCall { MakeKeyAndOrderFront, OrderFrontRegardless, OrderOut };

// A window that records how it was made, the last value of every setting (absent when never
// set), every call in order and its ordering calls. It becomes key on makeKeyAndOrderFront()
// only if it can: its hooks say so, or (without hooks) it has a title bar.
class FakeWindow final : public Window {
public:
    FakeWindow(FakeWindowSystem& system, int id, const Rect& contentRect, std::uint64_t styleMask,
               std::uint64_t backing, bool defer, WindowHooks* hooks);
    ~FakeWindow() override;

    void setLevel(std::int64_t level) override;
    void setOpaque(bool opaque) override;
    void setBackgroundColor(const Color& color) override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setHasShadow(bool hasShadow) override;
    void setCollectionBehavior(std::uint64_t behavior) override;
    void setFrame(const Rect& frame, bool display) override;
    Rect frame() const override { return frame_; }
    void setContentView(std::unique_ptr<View> view) override;
    View* contentView() const override { return contentView_.get(); }
    void setTitle(std::string title) override;
    void setReleasedWhenClosed(bool released) override;
    void center() override;
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() const override { return visible_; }
    Responder* firstResponder() const override { return firstResponder_; }
    // Accepts a view of this window that takes the role (a secure field hands it to its field
    // editor); refuses (false, nothing changes) a view elsewhere or one that never takes it.
    // Null gives the role back to the window itself, as the toolkit does.
    bool makeFirstResponder(Responder* responder) override;

    // What firstResponder() returns while the window itself has the role: when it is new, after
    // makeFirstResponder(nullptr) and after the responder left its view tree. Never null.
    Responder* windowResponder() { return &selfResponder_; }

    // --- how it was made
    int id() const { return id_; }
    Rect contentRect() const { return contentRect_; }
    std::uint64_t styleMask() const { return styleMask_; }
    std::uint64_t backing() const { return backing_; }
    bool defer() const { return defer_; }
    WindowHooks* hooks() const { return hooks_; }

    // --- recorded settings
    const std::optional<std::int64_t>& level() const { return level_; }
    const std::optional<bool>& opaque() const { return opaque_; }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    const std::optional<bool>& ignoresMouseEvents() const { return ignoresMouseEvents_; }
    const std::optional<bool>& hasShadow() const { return hasShadow_; }
    const std::optional<std::uint64_t>& collectionBehavior() const { return collectionBehavior_; }
    // The display flag of the last setFrame().
    const std::optional<bool>& frameDisplay() const { return frameDisplay_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<bool>& releasedWhenClosed() const { return releasedWhenClosed_; }
    int centerCount() const { return centerCount_; }
    // Every call in order, e.g. "setLevel(2147483628)", "makeFirstResponder(SecureTextField '')".
    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<OrderCall>& orderCalls() const { return orderCalls_; }
    int makeFirstResponderCount() const { return makeFirstResponderCount_; }
    bool isKey() const;
    bool canBecomeKey() const;
    // The content view's record, or null.
    ViewRecord* contentRecord() const { return ViewRecord::of(contentView_.get()); }

    // --- driving it as the user and the platform would
    // Offers a key press as a possible key equivalent: the hooks see it first; when they do not
    // handle it (or there are none) the window's standard handling takes it, which is recorded.
    // Returns whether the hooks handled it.
    bool pressKey(const KeyEvent& event);
    const std::vector<KeyEvent>& standardKeyEquivalents() const { return standardKeys_; }
    // Moves the first responder role as a click or Tab would: not counted as a
    // makeFirstResponder() call, but the same rules apply.
    bool focus(Responder* responder);

private:
    // Stands for the window in the responder chain; the window is no Responder itself.
    struct SelfResponder final : Responder {};

    void log(std::string call);
    bool assignFirstResponder(Responder* responder);

    FakeWindowSystem& system_;
    int id_;
    Rect contentRect_;
    std::uint64_t styleMask_;
    std::uint64_t backing_;
    bool defer_;
    WindowHooks* hooks_;
    Rect frame_;
    std::optional<std::int64_t> level_;
    std::optional<bool> opaque_;
    std::optional<Color> backgroundColor_;
    std::optional<bool> ignoresMouseEvents_;
    std::optional<bool> hasShadow_;
    std::optional<std::uint64_t> collectionBehavior_;
    std::optional<bool> frameDisplay_;
    std::optional<std::string> title_;
    std::optional<bool> releasedWhenClosed_;
    int centerCount_ = 0;
    std::vector<std::string> calls_;
    std::vector<OrderCall> orderCalls_;
    int makeFirstResponderCount_ = 0;
    bool visible_ = false;
    SelfResponder selfResponder_;
    Responder* firstResponder_ = &selfResponder_;
    std::unique_ptr<View> contentView_;
    std::vector<KeyEvent> standardKeys_;
};

} // namespace vesperlock::platform::fake
