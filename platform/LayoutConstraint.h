#pragma once

namespace vesperlock::platform {

class View;

// Layout attributes, numbered as the layout engine numbers them.
enum class LayoutAttribute { NotAnAttribute = 0, Width = 7, Height = 8, CenterX = 9, CenterY = 10 };

// first.firstAttribute == second.secondAttribute + constant; with no second view,
// first.firstAttribute == constant.
struct LayoutConstraint {
    View* first = nullptr;
    LayoutAttribute firstAttribute = LayoutAttribute::NotAnAttribute;
    View* second = nullptr;
    LayoutAttribute secondAttribute = LayoutAttribute::NotAnAttribute;
    double constant = 0;
};

} // namespace vesperlock::platform
