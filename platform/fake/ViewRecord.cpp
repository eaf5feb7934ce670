/*
 * Implements how view records find each other and record their setters. of() reaches a record from
 * a platform view or responder by dynamic_cast, and root() climbs superview links. A view's window
 * is the host window set on its root. Each setter stores its last value and appends a text entry
 * to calls().
 */
#include "platform/fake/ViewRecord.h"

#include "platform/fake/FakeWindow.h"
#include "platform/fake/Journal.h"

namespace vesperlock::platform::fake {

// const_cast is needed because dynamic_cast cannot drop const, so a const view still yields a
// writable record.
ViewRecord* ViewRecord::of(const View* view) {
    return dynamic_cast<ViewRecord*>(const_cast<View*>(view));
}

ViewRecord* ViewRecord::of(const Responder* responder) {
    return dynamic_cast<ViewRecord*>(const_cast<Responder*>(responder));
}

std::vector<View*> ViewRecord::subviews() const {
    std::vector<View*> result;
    for (const auto& subview : subviews_) {
        result.push_back(subview.get());
    }
    return result;
}

ViewRecord* ViewRecord::subviewRecord(std::size_t index) const {
    // An index past the end gives null rather than throwing, and so does a subview the fake did
    // not make.
    return index < subviews_.size() ? of(subviews_[index].get()) : nullptr;
}

ViewRecord& ViewRecord::root() {
    ViewRecord* top = this;
    // adoptUnlisted() also sets this link, so the climb reaches the content view even from a field
    // editor that is in no subviews_ list.
    while (top->superview_ != nullptr) {
        top = top->superview_;
    }
    return *top;
}

FakeWindow* ViewRecord::fakeWindow() const {
    // Only the root holds the host window, so any view finds it however deep it sits; a tree that
    // is no window's content view gives null.
    return const_cast<ViewRecord*>(this)->root().hostWindow_;
}

Window* ViewRecord::windowInterface() const {
    return fakeWindow();
}

bool ViewRecord::contains(const Responder* responder) const {
    if (responder == nullptr) {
        return false;
    }
    // A field editor counts as part of its field, so a focused editor is inside this view.
    if (responder == static_cast<const Responder*>(&view()) || responder == fieldEditor()) {
        return true;
    }
    for (const auto& subview : subviews_) {
        const ViewRecord* child = of(subview.get());
        // A subview without a record can only match itself; nothing below it can be searched.
        if (child != nullptr ? child->contains(responder)
                             : responder == static_cast<const Responder*>(subview.get())) {
            return true;
        }
    }
    return false;
}

void ViewRecord::doSetAutoresizingMask(std::uint32_t mask) {
    autoresizingMask_ = mask;
    record("setAutoresizingMask(" + std::to_string(mask) + ")");
}

void ViewRecord::doSetTranslates(bool translates) {
    translatesAutoresizingMask_ = translates;
    record(std::string("setTranslatesAutoresizingMaskIntoConstraints(") +
           (translates ? "true" : "false") + ")");
}

void ViewRecord::doSetWantsLayer(bool wantsLayer) {
    wantsLayer_ = wantsLayer;
    if (!wantsLayer) {
        layerBackgroundColor_.reset();
    }
    record(std::string("setWantsLayer(") + (wantsLayer ? "true" : "false") + ")");
}

void ViewRecord::doSetLayerBackgroundColor(const Color& color) {
    // A colour set before setWantsLayer(true) is logged but not kept, so setLayerBackgroundColor()
    // followed by setWantsLayer(true) leaves layerBackgroundColor() empty.
    if (wantsLayer_.value_or(false)) {
        layerBackgroundColor_ = color;
    }
    record("setLayerBackgroundColor(" + describeColor(color) + ")");
}

View& ViewRecord::doAddSubview(std::unique_ptr<View> subview) {
    // The reference is taken before the move, because subview is empty once it is moved into
    // subviews_.
    View& added = *subview;
    if (ViewRecord* child = of(subview.get())) {
        // This link is what lets the child's root() and fakeWindow() reach this tree.
        child->superview_ = this;
        record("addSubview(" + child->describe() + ")");
    } else {
        record("addSubview(?)");
    }
    subviews_.push_back(std::move(subview));
    return added;
}

std::string ViewRecord::describeColor(const Color& color) {
    const char* names[] = {"clear", "black", "white", "systemRed"};
    return std::string(names[static_cast<int>(color.name)]) + "@" + Journal::number(color.alpha);
}

} // namespace vesperlock::platform::fake
