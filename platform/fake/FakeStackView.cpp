/*
 * Each setter stores its value and records the call. Arranged views are added as ordinary subviews
 * and are also remembered in order. gaps() combines the common spacing with custom spacings keyed
 * by the address of the preceding view.
 */
#include "platform/fake/FakeStackView.h"

#include "platform/fake/Journal.h"

namespace vesperlock::platform::fake {

void FakeStackView::setOrientation(StackOrientation orientation) {
    orientation_ = orientation;
    record("setOrientation(" + std::to_string(static_cast<int>(orientation)) + ")");
}

void FakeStackView::setAlignment(LayoutAttribute alignment) {
    alignment_ = alignment;
    record("setAlignment(" + std::to_string(static_cast<int>(alignment)) + ")");
}

void FakeStackView::setSpacing(double spacing) {
    spacing_ = spacing;
    record("setSpacing(" + Journal::number(spacing) + ")");
}

View& FakeStackView::addArrangedSubview(std::unique_ptr<View> view) {
    ViewRecord* child = ViewRecord::of(view.get());
    // Described before the move, while view still points at the child; a view without a ViewRecord
    // shows as '?'.
    record("addArrangedSubview(" + (child != nullptr ? child->describe() : "?") + ")");
    View& added = doAddSubview(std::move(view));
    arranged_.push_back(&added);
    return added;
}

void FakeStackView::setCustomSpacing(double spacing, const View& after) {
    customSpacings_.emplace_back(&after, spacing);
    ViewRecord* child = ViewRecord::of(&after);
    record("setCustomSpacing(" + Journal::number(spacing) + ", " +
           (child != nullptr ? child->describe() : "?") + ")");
}

std::vector<double> FakeStackView::gaps() const {
    std::vector<double> result;
    // Writing i + 1 avoids unsigned wrap when there are no arranged views; n views give n - 1
    // gaps.
    for (std::size_t i = 0; i + 1 < arranged_.size(); ++i) {
        double gap = spacing_.value_or(defaultSpacing);
        for (const auto& [view, spacing] : customSpacings_) {
            // The loop does not stop at a match, so the latest matching entry wins. For example,
            // spacing 10 and then 4 after the first view gives a first gap of 4.
            if (view == arranged_[i]) {
                gap = spacing;
            }
        }
        result.push_back(gap);
    }
    return result;
}

} // namespace vesperlock::platform::fake
