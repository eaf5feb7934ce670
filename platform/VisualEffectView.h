#pragma once

#include "platform/View.h"

namespace vesperlock::platform {

// A view that shows a blurred image of what lies behind its window.
class VisualEffectView : public View {
public:
    // 13: the heads-up-display window material.
    virtual void setMaterial(int material) = 0;
    // 0: blends with what lies behind the window.
    virtual void setBlendingMode(int blendingMode) = 0;
    // 1: always drawn active, whether or not the window is key.
    virtual void setState(int state) = 0;
};

} // namespace vesperlock::platform
