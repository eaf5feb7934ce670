#pragma once

#include "platform/TextView.h"
#include "platform/fake/FakeViewBase.h"

namespace vesperlock::platform::fake {

// A text view: made fresh by the window system, or serving as a secure field's field editor.
class FakeTextView final : public FakeViewBase<TextView> {
public:
    FakeTextView() : FakeViewBase("TextView", Rect{}) {}
    Responder* responderWhenFocused() override { return this; }
};

} // namespace vesperlock::platform::fake
