#pragma once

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

signals:
    void quitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QScreen> screen_;
    QWidget* backdrop_ = nullptr;
    QWidget* dimming_ = nullptr;
};

} // namespace vesperlock
