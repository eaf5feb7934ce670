#pragma once

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace vesperlock {

// A frameless, always-on-top window over one whole screen: the blurred backdrop, the dimming
// layer above it and, on the first screen, the overlay's content. Ctrl+Q in it asks to quit.
class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    // How dark the layer over the backdrop is.
    static constexpr double dimmingAlpha = 0.55;

    explicit OverlayWindow(QScreen* screen);

    QScreen* targetScreen() const { return screen_; }
    QWidget* backdrop() const { return backdrop_; }
    // The dimming layer; content goes inside it, above the darkness.
    QWidget* dimming() const { return dimming_; }

    // Ctrl+Q, with or without Alt or Meta; Ctrl+Shift+Q is not a quit.
    static bool isQuitKey(const QKeyEvent& event);

    // Covers the target screen. Only the window that is to take the keyboard activates; the
    // others map without taking the focus.
    void showOnScreen(bool activate);
    // Whether the window is on screen, not minimised and exactly over its own screen.
    bool covers() const;
    // Maps the window over its screen again, however it was moved, minimised or unmapped.
    void restore(bool activate);
    // From now on the window is shown at its screen's geometry without the window manager, which
    // puts it on a monitor of its own choosing otherwise (xfwm4, where monitors are not outputs).
    // It then takes no focus: its keys go to the code field anyway.
    void bypassWindowManager();
    bool bypassesWindowManager() const;

signals:
    void quitRequested();
    // A key reached the window itself, not one of its children.
    void keyTyped(QKeyEvent* event);
    // Someone else closed, minimised, moved or unmapped the window.
    void displaced();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool restoring_ = false;
    // Unmapped from outside, a window keeps its visible flag but is no longer exposed; right
    // after it is shown it is not exposed yet either.
    QElapsedTimer shown_;
    QPointer<QScreen> screen_;
    QWidget* backdrop_ = nullptr;
    QWidget* dimming_ = nullptr;
};

} // namespace vesperlock
