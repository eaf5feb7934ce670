#pragma once

#include "platform/Color.h"
#include "platform/LayoutConstraint.h"
#include "platform/Rect.h"
#include "platform/Responder.h"
#include "platform/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesperlock::platform {
class Window;
}

namespace vesperlock::platform::fake {

class FakeWindow;

// What every fake view records: its tree, its window and every setter called on it, both as the
// last value set (absent when never set) and as an ordered log of calls. Tests reach it from a
// platform::View with ViewRecord::of().
class ViewRecord {
public:
    ViewRecord(const ViewRecord&) = delete;
    ViewRecord& operator=(const ViewRecord&) = delete;
    virtual ~ViewRecord() = default;

    // The record of a view the fake made, or null.
    static ViewRecord* of(const View* view);
    static ViewRecord* of(const Responder* responder);

    virtual View& view() = 0;
    virtual const View& view() const = 0;

    // "View", "VisualEffectView", "StackView", "Label", "SecureTextField", "TextView", "FormHost".
    const std::string& kind() const { return kind_; }
    // The kind and, for text fields, the text: for logs and failure messages.
    virtual std::string describe() const { return kind_; }

    Rect frameRect() const { return frame_; }
    // Moves and sizes the view as the platform's layout does (the window for its content view).
    void setFrameRect(const Rect& frame) { frame_ = frame; }
    const std::optional<std::uint32_t>& autoresizingMask() const { return autoresizingMask_; }
    const std::optional<bool>& translatesAutoresizingMaskIntoConstraints() const {
        return translatesAutoresizingMask_;
    }
    const std::optional<bool>& wantsLayer() const { return wantsLayer_; }
    // The layer's background colour; absent when set while the view had no layer (the platform
    // drops such a call, since there is no layer to receive it).
    const std::optional<Color>& layerBackgroundColor() const { return layerBackgroundColor_; }
    // Every setter and addSubview call, in order, e.g. "setAutoresizingMask(18)".
    const std::vector<std::string>& calls() const { return calls_; }

    std::vector<View*> subviews() const;
    ViewRecord* subviewRecord(std::size_t index) const;
    ViewRecord* superview() const { return superview_; }
    // Constraints activated with this view as their first item, in activation order.
    const std::vector<LayoutConstraint>& constraints() const { return constraints_; }
    void addConstraint(const LayoutConstraint& constraint) { constraints_.push_back(constraint); }

    // The window whose content view tree holds this view, or null.
    FakeWindow* fakeWindow() const;
    ViewRecord& root();
    // Whether `responder` is this view, a view below it or the field editor of one of them.
    bool contains(const Responder* responder) const;
    // What becomes the window's first responder when this view is given that role: the view
    // itself, its field editor (a field starts editing) or null when it refuses.
    virtual Responder* responderWhenFocused() { return nullptr; }
    // The field editor while one exists (secure fields), otherwise null.
    virtual const Responder* fieldEditor() const { return nullptr; }

    // The window that holds this view as content view sets itself here (null to detach).
    void setHostWindow(FakeWindow* window) { hostWindow_ = window; }
    // Hangs a view below this one without listing it as a subview (a field's editor).
    void adoptUnlisted(ViewRecord& child) { child.superview_ = this; }

protected:
    ViewRecord(std::string kind, const Rect& frame) : kind_(std::move(kind)), frame_(frame) {}

    void record(std::string call) { calls_.push_back(std::move(call)); }
    Window* windowInterface() const;
    void doSetAutoresizingMask(std::uint32_t mask);
    void doSetTranslates(bool translates);
    void doSetWantsLayer(bool wantsLayer);
    void doSetLayerBackgroundColor(const Color& color);
    View& doAddSubview(std::unique_ptr<View> subview);

    static std::string describeColor(const Color& color);

private:
    std::string kind_;
    Rect frame_;
    std::optional<std::uint32_t> autoresizingMask_;
    std::optional<bool> translatesAutoresizingMask_;
    std::optional<bool> wantsLayer_;
    std::optional<Color> layerBackgroundColor_;
    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<View>> subviews_;
    std::vector<LayoutConstraint> constraints_;
    ViewRecord* superview_ = nullptr;
    FakeWindow* hostWindow_ = nullptr;
};

} // namespace vesperlock::platform::fake
