#pragma once

#include "platform/Color.h"
#include "platform/Font.h"

#include <QColor>
#include <QFont>

namespace vesperlock::platform::qt {

// Maps the named colours and system fonts the logic uses to Qt's.
class QtStyle {
public:
    static QColor toQColor(const platform::Color& color);
    static QFont toQFont(const platform::Font& font);
};

} // namespace vesperlock::platform::qt
