#pragma once

#include "platform/Color.h"
#include "platform/Interface.h"
#include "platform/Rect.h"
#include "platform/Responder.h"
#include "platform/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vesperlock::platform {

namespace WindowStyleMask {
inline constexpr std::uint64_t Borderless = 0;
inline constexpr std::uint64_t Titled = 1;
inline constexpr std::uint64_t Closable = 2;
} // namespace WindowStyleMask

namespace BackingStore {
inline constexpr std::uint64_t Buffered = 2;
} // namespace BackingStore

// Collection behaviour bits: where a window appears among desktops and full-screen spaces.
namespace CollectionBehavior {
inline constexpr std::uint64_t CanJoinAllSpaces = 0x1;
inline constexpr std::uint64_t Stationary = 0x10;
inline constexpr std::uint64_t IgnoresCycle = 0x40;
inline constexpr std::uint64_t FullScreenAuxiliary = 0x100;
} // namespace CollectionBehavior

// A top-level window. Destroying it removes it from the screen.
class Window : public Interface {
public:
    // Windows at a higher level lie above those at a lower one.
    virtual void setLevel(std::int64_t level) = 0;
    virtual void setOpaque(bool opaque) = 0;
    virtual void setBackgroundColor(const Color& color) = 0;
    // false: the window takes every click on it; nothing reaches the windows below.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual void setHasShadow(bool hasShadow) = 0;
    // CollectionBehavior bits.
    virtual void setCollectionBehavior(std::uint64_t behavior) = 0;
    // Moves and sizes the window to `frame` (global coordinates); display: redraw at once.
    virtual void setFrame(const Rect& frame, bool display) = 0;
    virtual Rect frame() const = 0;
    // The view that fills the window; the window owns it and lays it out to its size.
    virtual void setContentView(std::unique_ptr<View> view) = 0;
    virtual View* contentView() const = 0;
    virtual void setTitle(std::string title) = 0;
    // false: closing the window only hides it; it can be shown again.
    virtual void setReleasedWhenClosed(bool released) = 0;
    // Centres the window on its screen.
    virtual void center() = 0;
    // Shows the window in front of the others and makes it the key window.
    virtual void makeKeyAndOrderFront() = 0;
    // Shows the window in front even while the application is inactive, without making it key.
    virtual void orderFrontRegardless() = 0;
    // Removes the window from the screen without destroying it.
    virtual void orderOut() = 0;
    // Whether the window is on screen.
    virtual bool isVisible() const = 0;
    // The object that receives the window's key events, or null.
    virtual Responder* firstResponder() const = 0;
    // Gives `responder` (a view in this window) the window's key events; false if it refused.
    virtual bool makeFirstResponder(Responder* responder) = 0;
};

} // namespace vesperlock::platform
