#pragma once

#include <QImage>
#include <QWidget>

#include <future>

namespace vesperlock::platform::x11 {

// Paints a blurred picture of the screen area it covers, taken just before its window is mapped
// (so the window itself is not in it): without a compositor a window cannot show what lies
// behind it. Until the blur is ready, and where the screen cannot be read or reads as all black,
// it paints a plain dark fill: the window covers its screen at once, never showing the desktop
// undimmed.
class BackdropWidget : public QWidget {
public:
    explicit BackdropWidget(QWidget* parent = nullptr);

    // The fill painted where there is no picture of the screen.
    static QColor fallbackColor() { return QColor(24, 24, 28); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void grabBehind();
    void blurReady();
    void takeBlurred();
    // Whether what it paints is final: the blurred picture, or the fill where none will come.
    bool settled() const { return !blurring_.valid(); }

    struct Blurred {
        QImage picture;
        QImage frame;
    };
    // The blur runs on a worker thread, off the way to the windows being mapped.
    std::future<Blurred> blurring_;
    // At the blur's reduced scale; painting scales it up, which a strong blur does not show.
    QImage picture_;
    // The same scaled up to the widget's size by the worker, so the first paint is a plain copy;
    // dropped once painted in full.
    QImage frame_;
    bool grabbed_ = false;
    bool tracedCovered_ = false;
    bool tracedPainted_ = false;
};

} // namespace vesperlock::platform::x11
