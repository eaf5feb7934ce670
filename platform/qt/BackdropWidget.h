#pragma once

#include "platform/qt/ContainerWidget.h"

#include <QImage>
#include <QPixmap>

#include <future>

namespace vesperlock::platform::qt {

// Paints a blurred picture of the screen area it covers, taken just before its window is mapped
// (so the window itself is not in it); a plain dark fill where the screen cannot be read.
class BackdropWidget : public ContainerWidget {
public:
    explicit BackdropWidget(QWidget* parent = nullptr);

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

} // namespace vesperlock::platform::qt
