#pragma once

#include "platform/LoginItem.h"

#include <optional>
#include <string>

namespace vesperlock::test {

// A login item whose state and failures a test sets. A change that succeeds sets the state as
// the real autostart entry would; a failing one leaves it.
class FakeLoginItem : public platform::LoginItem {
public:
    bool isEnabled() const override {
        ++stateReads;
        return enabled_;
    }
    std::optional<Error> setEnabled(bool enabled) override {
        ++(enabled ? enableCalls : disableCalls);
        if (const auto& failure = enabled ? enableFailure : disableFailure) {
            return Error{*failure};
        }
        enabled_ = enabled;
        return std::nullopt;
    }

    // The state as something outside Vesperlock left it.
    void setState(bool enabled) { enabled_ = enabled; }

    std::optional<std::string> enableFailure;
    std::optional<std::string> disableFailure;
    mutable int stateReads = 0;
    int enableCalls = 0;
    int disableCalls = 0;

private:
    bool enabled_ = false;
};

} // namespace vesperlock::test
