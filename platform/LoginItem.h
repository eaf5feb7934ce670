#pragma once

#include "core/Error.h"

#include <optional>

namespace vesperlock::platform {

// Starting Vesperlock when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    // Turns starting at login on or off; none on success.
    virtual std::optional<Error> setEnabled(bool enabled) = 0;
};

} // namespace vesperlock::platform
