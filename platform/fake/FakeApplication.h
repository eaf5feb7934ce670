#pragma once

#include "platform/Application.h"
#include "platform/ApplicationDelegate.h"
#include "platform/fake/FakeEventLoop.h"
#include "platform/fake/Journal.h"

#include <optional>
#include <vector>

namespace vesperlock::platform::fake {

// The application object. run() calls the delegate's applicationDidFinishLaunching, then moves
// the virtual clock from deadline to deadline until terminate() is called or the run limit (in
// virtual seconds from the start of run()) is reached.
class FakeApplication final : public Application {
public:
    // What run() returns when the run limit ends it rather than terminate().
    static constexpr int runLimitStatus = -1;

    FakeApplication(FakeEventLoop& loop, Journal& journal) : loop_(loop), journal_(journal) {}

    void setAccessoryActivationPolicy() override;
    void setDelegate(ApplicationDelegate* delegate) override { delegate_ = delegate; }
    int run() override;
    void activate(bool ignoringOtherApps) override;
    // Records the status and halts the event loop: nothing fires after the callback that asked.
    void terminate(int status) override;

    // Virtual seconds after which run() gives up (default one day).
    void setRunLimit(double seconds) { runLimit_ = seconds; }

    bool accessory() const { return accessory_; }
    ApplicationDelegate* delegate() const { return delegate_; }
    // Every activate() call, with its ignoringOtherApps argument.
    const std::vector<bool>& activations() const { return activations_; }
    bool active() const { return !activations_.empty(); }
    // Every terminate() call, with its status; the first one ends the run.
    const std::vector<int>& terminations() const { return terminations_; }
    std::optional<int> terminationStatus() const;
    bool terminated() const { return !terminations_.empty(); }
    int runCount() const { return runCount_; }
    bool runLimitReached() const { return runLimitReached_; }

private:
    FakeEventLoop& loop_;
    Journal& journal_;
    ApplicationDelegate* delegate_ = nullptr;
    bool accessory_ = false;
    double runLimit_ = 86400;
    std::vector<bool> activations_;
    std::vector<int> terminations_;
    int runCount_ = 0;
    bool runLimitReached_ = false;
};

} // namespace vesperlock::platform::fake
