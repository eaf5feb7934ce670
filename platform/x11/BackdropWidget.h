#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <future>

namespace vesperlock::platform::x11 {

// Paints a blurred picture of the screen area it covers, taken just before its window is mapped
// (so the window itself is not in it): without a compositor a window cannot show what lies
// behind it. A plain dark fill where the screen cannot be read or reads as all black.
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

    // The blur runs on a worker thread while the next overlay grabs its screen; the first paint
    // waits for it.
    std::future<QImage> blurring_;
    QPixmap backdrop_;
    bool grabbed_ = false;
};

} // namespace vesperlock::platform::x11
