#pragma once

#include "platform/qt/QtViewNode.h"

#include <memory>

namespace vesperlock::platform::qt {

// Implements the View operations of a platform view type `Base` over a QtViewNode.
template <class Base> class QtViewBase : public Base, public QtViewNode {
public:
    platform::Rect frame() const override { return nodeFrame(); }
    platform::Rect bounds() const override { return nodeBounds(); }
    void setAutoresizingMask(std::uint32_t mask) override { setNodeAutoresizingMask(mask); }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) override {
        setNodeTranslatesAutoresizingMask(translates);
    }
    // Every Qt widget can paint a background; there is no separate layer to ask for.
    void setWantsLayer(bool) override {}
    void setLayerBackgroundColor(const platform::Color& color) override {
        setNodeLayerBackgroundColor(color);
    }
    platform::View& addSubview(std::unique_ptr<platform::View> subview) override {
        return addNodeSubview(std::move(subview));
    }
    platform::Window* window() const override { return nodeWindow(); }

protected:
    QtViewBase(QWidget* widget, const platform::Rect& frame)
        : QtViewNode(static_cast<platform::View&>(*this), widget, frame) {}
};

} // namespace vesperlock::platform::qt
