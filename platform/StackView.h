#pragma once

#include "platform/LayoutConstraint.h"
#include "platform/View.h"

#include <memory>

namespace vesperlock::platform {

enum class StackOrientation { Horizontal = 0, Vertical = 1 };

// A view that places its arranged views one after another with given gaps.
class StackView : public View {
public:
    virtual void setOrientation(StackOrientation orientation) = 0;
    // Which attribute of the arranged views is lined up (CenterX: centred horizontally).
    virtual void setAlignment(LayoutAttribute alignment) = 0;
    // The gap, in points, between neighbours that have no custom spacing.
    virtual void setSpacing(double spacing) = 0;
    // Appends `view` to the arranged views; the stack owns it. Returns it.
    virtual View& addArrangedSubview(std::unique_ptr<View> view) = 0;
    // The gap after the arranged view `after`, in place of the common spacing.
    virtual void setCustomSpacing(double spacing, const View& after) = 0;
};

} // namespace vesperlock::platform
