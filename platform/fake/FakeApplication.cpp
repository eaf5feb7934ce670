/*
 * Implements the fake application: each call is recorded in its own fields and in the shared
 * journal, and run() drives the shared event loop until the first terminate() or the run limit.
 */
#include "platform/fake/FakeApplication.h"

#include <string>

namespace vesperlock::platform::fake {

void FakeApplication::setAccessoryActivationPolicy() {
    accessory_ = true;
    journal_.add("setAccessoryActivationPolicy");
}

int FakeApplication::run() {
    ++runCount_;
    journal_.add("run");
    // The limit is fixed on entry: with now() at 1000 and the default 86400, run() stops at 87400,
    // however far actions move the clock.
    double limit = loop_.now() + runLimit_;
    // A terminate() before run() skips the launch call, and the halted loop then fires nothing.
    if (delegate_ != nullptr && !terminated()) {
        delegate_->applicationDidFinishLaunching();
    }
    while (!terminated() && loop_.fireNext(limit)) {
    }
    if (terminated()) {
        // The first status wins; later terminate() calls only add to terminations_.
        return terminations_.front();
    }
    // The clock ends at the limit even when no work was pending that late.
    loop_.advanceTo(limit);
    runLimitReached_ = true;
    return runLimitStatus;
}

void FakeApplication::activate(bool ignoringOtherApps) {
    activations_.push_back(ignoringOtherApps);
    journal_.add(std::string("activate(") + (ignoringOtherApps ? "true" : "false") + ")");
}

void FakeApplication::terminate(int status) {
    terminations_.push_back(status);
    journal_.add("terminate(" + std::to_string(status) + ")");
    loop_.halt();
}

std::optional<int> FakeApplication::terminationStatus() const {
    if (terminations_.empty()) {
        return std::nullopt;
    }
    return terminations_.front();
}

} // namespace vesperlock::platform::fake
