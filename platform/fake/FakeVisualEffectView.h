/*
 * Each setter stores its integer in an optional that stays empty until first set, and records the
 * call on the view's record.
 */
#pragma once

#include "platform/VisualEffectView.h"
#include "platform/fake/FakeViewBase.h"

#include <optional>
#include <string>

namespace vesperlock::platform::fake {

// A blur view that records its material, blending mode and state.
class FakeVisualEffectView final : public FakeViewBase<VisualEffectView> {
public:
    // The frame is handed unchanged to the ViewRecord base.
    explicit FakeVisualEffectView(const Rect& frame) : FakeViewBase("VisualEffectView", frame) {}

    void setMaterial(int material) override {
        material_ = material;
        record("setMaterial(" + std::to_string(material) + ")");
    }
    void setBlendingMode(int blendingMode) override {
        blendingMode_ = blendingMode;
        record("setBlendingMode(" + std::to_string(blendingMode) + ")");
    }
    void setState(int state) override {
        state_ = state;
        record("setState(" + std::to_string(state) + ")");
    }

    // Each getter stays empty until its setter runs, so a test can tell "never set" apart from any
    // value; a later set replaces the stored value.
    const std::optional<int>& material() const { return material_; }
    const std::optional<int>& blendingMode() const { return blendingMode_; }
    const std::optional<int>& state() const { return state_; }

private:
    std::optional<int> material_;
    std::optional<int> blendingMode_;
    std::optional<int> state_;
};

} // namespace vesperlock::platform::fake
