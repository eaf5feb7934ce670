#pragma once

namespace vesperlock::platform {

// Base of every platform interface: objects with identity, never copied, destroyed through the base.
class Interface {
public:
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    virtual ~Interface() = default;

protected:
    Interface() = default;
};

} // namespace vesperlock::platform
