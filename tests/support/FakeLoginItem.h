#pragma once

#include "platform/LoginItem.h"

#include <optional>
#include <string>

namespace vesperlock::test {

// A login item whose status and failures a test sets. A request that succeeds changes the
// status as the real registration would; a failing one leaves it.
class FakeLoginItem : public platform::LoginItem {
public:
    Status status() const override {
        ++statusCalls;
        return status_;
    }
    std::optional<Error> registerItem() override {
        ++registerCalls;
        if (registerFailure) {
            return Error{*registerFailure};
        }
        status_ = Status::Enabled;
        return std::nullopt;
    }
    std::optional<Error> unregisterItem() override {
        ++unregisterCalls;
        if (unregisterFailure) {
            return Error{*unregisterFailure};
        }
        status_ = Status::NotRegistered;
        return std::nullopt;
    }

    void setStatus(Status status) { status_ = status; }

    std::optional<std::string> registerFailure;
    std::optional<std::string> unregisterFailure;
    mutable int statusCalls = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;

private:
    Status status_ = Status::NotRegistered;
};

} // namespace vesperlock::test
