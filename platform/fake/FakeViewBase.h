#pragma once

#include "platform/fake/ViewRecord.h"

namespace vesperlock::platform::fake {

// Implements the platform::View operations of a fake view on top of its ViewRecord; `Base` is the
// platform interface the view implements (View, StackView, TextField, ...).
template <class Base> class FakeViewBase : public Base, public ViewRecord {
public:
    View& view() override { return *this; }
    const View& view() const override { return *this; }

    Rect frame() const override { return frameRect(); }
    Rect bounds() const override { return {0, 0, frameRect().width, frameRect().height}; }
    void setAutoresizingMask(std::uint32_t mask) override { doSetAutoresizingMask(mask); }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) override {
        doSetTranslates(translates);
    }
    void setWantsLayer(bool wantsLayer) override { doSetWantsLayer(wantsLayer); }
    void setLayerBackgroundColor(const Color& color) override { doSetLayerBackgroundColor(color); }
    View& addSubview(std::unique_ptr<View> subview) override {
        return doAddSubview(std::move(subview));
    }
    Window* window() const override { return windowInterface(); }

protected:
    FakeViewBase(std::string kind, const Rect& frame) : ViewRecord(std::move(kind), frame) {}
};

} // namespace vesperlock::platform::fake
