/*
 * Converts the platform text alignment to a horizontal Qt alignment flag.
 */
#pragma once

#include "platform/TextAlignment.h"

#include <Qt>

namespace vesperlock::platform::qt {

// Text alignment in Qt's terms (natural is left-to-right here).
class QtTextAlignment {
public:
    static Qt::Alignment horizontal(TextAlignment alignment) {
        switch (alignment) {
        case TextAlignment::Right:
            return Qt::AlignRight;
        case TextAlignment::Center:
            return Qt::AlignHCenter;
        case TextAlignment::Justified:
            return Qt::AlignJustify;
        // Left, Natural and any value not listed fall through to AlignLeft.
        case TextAlignment::Left:
        case TextAlignment::Natural:
            break;
        }
        return Qt::AlignLeft;
    }
};

} // namespace vesperlock::platform::qt
