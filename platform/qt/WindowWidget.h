#pragma once

#include "platform/KeyEvent.h"
#include "platform/WindowHooks.h"

#include <QWidget>

#include <optional>

class QKeyEvent;

namespace vesperlock::platform::qt {

class QtWindow;

// The top-level widget of a QtWindow. It fills itself with the window's content view, reports
// activation to the window system, and offers key presses with modifiers to the window's hooks
// before any widget in it (a focused line edit would otherwise consume Ctrl+A, Ctrl+V and the
// like, and a QShortcut does not fire while the window is inactive).
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(QtWindow* owner, Qt::WindowFlags flags);

    QtWindow* owner() const { return owner_; }
    // The window wrapper is going away; the widget outlives it until Qt deletes it.
    void release() { owner_ = nullptr; }

    // The key event as a key-equivalent candidate: modifiers mapped to the platform's flags
    // (Control is the primary modifier, Command) and the characters ignoring modifiers.
    static platform::KeyEvent keyEquivalentFor(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QtWindow* owner_;
};

} // namespace vesperlock::platform::qt
