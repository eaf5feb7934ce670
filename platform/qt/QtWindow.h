#pragma once

#include "platform/Window.h"
#include "platform/WindowHooks.h"
#include "platform/qt/WindowWidget.h"

#include <QPointer>

#include <cstdint>
#include <memory>

namespace vesperlock::platform::qt {

class QtViewNode;
class QtWindowSystem;

// A top-level window. A window at the shielding level becomes a frameless, stay-on-top,
// full-screen window on its screen; a titled one is an ordinary fixed-size window.
class QtWindow : public platform::Window {
public:
    QtWindow(QtWindowSystem& system, const platform::Rect& contentRect, std::uint64_t styleMask,
             platform::WindowHooks* hooks);
    ~QtWindow() override;

    void setLevel(std::int64_t level) override;
    // Without a compositor a translucent window shows nothing of what lies behind it; the
    // backdrop view paints every pixel instead, so opacity and a clear background change nothing.
    void setOpaque(bool) override {}
    void setBackgroundColor(const platform::Color& color) override;
    void setIgnoresMouseEvents(bool ignores) override;
    // X11 window managers draw no shadow under a frameless window.
    void setHasShadow(bool) override {}
    void setCollectionBehavior(std::uint64_t behavior) override;
    void setFrame(const platform::Rect& frame, bool display) override;
    platform::Rect frame() const override;
    void setContentView(std::unique_ptr<platform::View> view) override;
    platform::View* contentView() const override;
    void setTitle(std::string title) override;
    // Closing a Qt window only hides it; the wrapper owns the widget either way.
    void setReleasedWhenClosed(bool) override {}
    void center() override;
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() const override;
    platform::Responder* firstResponder() const override;
    bool makeFirstResponder(platform::Responder* responder) override;

    // For the window system and the widget.
    bool isShielding() const;
    platform::WindowHooks* hooks() const { return hooks_; }
    WindowWidget* widget() const { return widget_; }
    bool offerKeyEquivalent(const platform::KeyEvent& event);
    void activated();
    void fillWithContent();
    // Raises the window, activates it and gives the focus back to its focus widget.
    void bringToFront();

private:
    // Stands for the window itself as its first responder when no view has the focus.
    class WindowResponder : public platform::Responder {};

    void showOnLevel();

    QtWindowSystem& system_;
    platform::WindowHooks* hooks_;
    std::uint64_t styleMask_;
    std::int64_t level_ = 0;
    std::uint64_t collectionBehavior_ = 0;
    platform::Rect frame_;
    QPointer<WindowWidget> widget_;
    std::unique_ptr<platform::View> content_;
    WindowResponder windowResponder_;
};

} // namespace vesperlock::platform::qt
