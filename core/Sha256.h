#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vesperlock {

// SHA-256 (FIPS 180-4) of a byte string. Written out here rather than taken from a crypto
// library: loading one costs the idle tray process more memory than everything else it adds
// to a bare Qt application, for a digest computed only when a code is typed or set.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    static Digest digest(std::string_view bytes);
};

} // namespace vesperlock
