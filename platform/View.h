#pragma once

#include "platform/Color.h"
#include "platform/Rect.h"
#include "platform/Responder.h"

#include <cstdint>
#include <memory>

namespace vesperlock::platform {

class Window;

// Autoresizing mask bits: the view follows its parent's width and height.
namespace AutoresizingMask {
inline constexpr std::uint32_t FlexibleWidth = 2;
inline constexpr std::uint32_t FlexibleHeight = 16;
} // namespace AutoresizingMask

// A rectangular view in a view tree. A view owns its subviews.
class View : public Responder {
public:
    // The frame in the parent's coordinates, and the own bounds (origin 0, 0).
    virtual Rect frame() const = 0;
    virtual Rect bounds() const = 0;
    // How the view resizes with its parent (AutoresizingMask bits).
    virtual void setAutoresizingMask(std::uint32_t mask) = 0;
    // false: the view is placed by layout constraints rather than by its autoresizing mask.
    virtual void setTranslatesAutoresizingMaskIntoConstraints(bool translates) = 0;
    // Gives the view a backing layer, which can then carry a background colour.
    virtual void setWantsLayer(bool wantsLayer) = 0;
    // Fills the backing layer with `color`, drawn under any subview.
    virtual void setLayerBackgroundColor(const Color& color) = 0;
    // Adds `subview` above the existing subviews; the view owns it. Returns it.
    virtual View& addSubview(std::unique_ptr<View> subview) = 0;
    // The window whose view tree holds this view, or null.
    virtual Window* window() const = 0;
};

} // namespace vesperlock::platform
