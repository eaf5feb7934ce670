#pragma once

#include "platform/VisualEffectView.h"
#include "platform/qt/QtViewBase.h"

namespace vesperlock::platform::qt {

// The blurred backdrop of a window, painted from a grab of the screen behind it.
class QtVisualEffectView : public QtViewBase<platform::VisualEffectView> {
public:
    explicit QtVisualEffectView(const platform::Rect& frame);

    // Material, blending and state have one rendering here: the blurred screen grab (material 13
    // is a dark heads-up material; the dimming view above it supplies the darkness), drawn the
    // same whether or not the window is key.
    void setMaterial(int) override {}
    void setBlendingMode(int) override {}
    void setState(int) override {}
};

} // namespace vesperlock::platform::qt
