#pragma once

#include "core/Error.h"

#include <optional>

namespace vesperlock::platform {

// The registration that starts Vesperlock when the user logs in.
class LoginItem {
public:
    enum class Status { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Registers the application to start at login; none on success.
    virtual std::optional<Error> registerItem() = 0;
    // Removes that registration; none on success.
    virtual std::optional<Error> unregisterItem() = 0;
};

} // namespace vesperlock::platform
