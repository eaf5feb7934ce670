#pragma once

#include "platform/VisualEffectView.h"
#include "platform/qt/QtViewBase.h"

namespace vesperlock::platform::qt {

// The blurred backdrop of a window, painted from a grab of the screen behind it.
class QtVisualEffectView : public QtViewBase<platform::VisualEffectView> {
public:
    explicit QtVisualEffectView(const platform::Rect& frame);

    // Material, blending and state have one rendering here: the blurred screen grab (material 13
    // is a dark heads-up material; the dimming view above it supplies the darkness).
    void setMaterial(int material) override { material_ = material; }
    void setBlendingMode(int blendingMode) override { blendingMode_ = blendingMode; }
    void setState(int state) override { state_ = state; }

private:
    int material_ = 0;
    int blendingMode_ = 0;
    int state_ = 0;
};

} // namespace vesperlock::platform::qt
