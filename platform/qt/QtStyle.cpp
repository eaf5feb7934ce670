#include "platform/qt/QtStyle.h"

#include <QApplication>

#include <cmath>

namespace vesperlock::platform::qt {

QColor QtStyle::toQColor(const platform::Color& color) {
    QColor result;
    switch (color.name) {
    case ColorName::Clear:
        return QColor(0, 0, 0, 0);
    case ColorName::Black:
        result = QColor(0, 0, 0);
        break;
    case ColorName::White:
        result = QColor(255, 255, 255);
        break;
    case ColorName::SystemRed:
        // The red the desktops this design comes from call "system red".
        result = QColor(255, 59, 48);
        break;
    }
    result.setAlphaF(static_cast<float>(color.alpha));
    return result;
}

QFont QtStyle::toQFont(const platform::Font& font) {
    QFont result = QApplication::font();
    // Sizes are in the same device-independent unit as every length the logic passes (the
    // 260-wide field, the 18-point gaps), so they are pixel sizes here: the design keeps its
    // proportions whatever the screen's DPI setting.
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size))));
    switch (font.weight) {
    case FontWeight::Default:
    case FontWeight::Regular:
        result.setWeight(QFont::Normal);
        break;
    case FontWeight::Thin:
        result.setWeight(QFont::Thin);
        break;
    case FontWeight::Medium:
        result.setWeight(QFont::Medium);
        break;
    }
    return result;
}

} // namespace vesperlock::platform::qt
