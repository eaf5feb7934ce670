#pragma once

#include "platform/TextField.h"
#include "platform/fake/FakeTextFieldBase.h"

namespace vesperlock::platform::fake {

// A static label: refuses to become first responder.
class FakeTextField final : public FakeTextFieldBase<TextField> {
public:
    explicit FakeTextField(std::string text) : FakeTextFieldBase("Label", std::move(text), true) {}
};

} // namespace vesperlock::platform::fake
