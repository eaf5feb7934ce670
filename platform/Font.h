#pragma once

namespace vesperlock::platform {

// Default is the plain system font of the size; the others ask for that weight explicitly.
enum class FontWeight { Default, Thin, Regular, Medium };

// The system font at a size in points.
struct Font {
    double size = 13;
    FontWeight weight = FontWeight::Default;

    friend bool operator==(const Font&, const Font&) = default;
};

} // namespace vesperlock::platform
