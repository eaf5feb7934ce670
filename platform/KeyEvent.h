#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vesperlock::platform {

// Modifier bits of a key event. Command is the platform's primary shortcut modifier: the Command
// key on macOS, Control on Linux and Windows (as Qt maps it). Control is then the secondary one.
namespace ModifierFlag {
inline constexpr std::uint64_t Shift = 1u << 17;
inline constexpr std::uint64_t Control = 1u << 18;
inline constexpr std::uint64_t Option = 1u << 19;
inline constexpr std::uint64_t Command = 1u << 20;
} // namespace ModifierFlag

// A key press offered to a window as a possible key equivalent.
struct KeyEvent {
    std::uint64_t modifierFlags = 0;
    // The typed characters as if no modifier but Shift were held; absent for some keys.
    std::optional<std::string> charactersIgnoringModifiers;
};

} // namespace vesperlock::platform
