#pragma once

#include "platform/qt/ContainerWidget.h"

#include <QPixmap>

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

    QPixmap backdrop_;
    bool grabbed_ = false;
};

} // namespace vesperlock::platform::qt
