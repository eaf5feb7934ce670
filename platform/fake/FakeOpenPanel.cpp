/*
 * runModal() counts the run and answers OK exactly when a path was supplied.
 */
#include "platform/fake/FakeOpenPanel.h"

namespace vesperlock::platform::fake {

int FakeOpenPanel::runModal() {
    ++use_.runs;
    chosen_ = answer_;
    return chosen_ ? responseOK : responseCancel;
}

} // namespace vesperlock::platform::fake
