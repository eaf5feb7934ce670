#pragma once

namespace vesperlock::platform {

// The named colours the system uses; a binding maps each to its toolkit's nearest colour.
enum class ColorName { Clear, Black, White, SystemRed };

// A named colour with an alpha component (0 to 1).
struct Color {
    ColorName name = ColorName::Clear;
    double alpha = 1.0;

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace vesperlock::platform
