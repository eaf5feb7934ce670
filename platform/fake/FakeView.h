#pragma once

#include "platform/View.h"
#include "platform/fake/FakeViewBase.h"

namespace vesperlock::platform::fake {

// A plain view; it refuses to become first responder, as a plain view does.
class FakeView final : public FakeViewBase<View> {
public:
    explicit FakeView(const Rect& frame) : FakeViewBase("View", frame) {}
};

} // namespace vesperlock::platform::fake
