#pragma once

#include "platform/StackView.h"
#include "platform/fake/FakeViewBase.h"

#include <optional>
#include <utility>
#include <vector>

namespace vesperlock::platform::fake {

// A stack view that records its settings, its arranged views (also its subviews, in order) and
// its custom spacings, and works out the gaps it would lay out.
class FakeStackView final : public FakeViewBase<StackView> {
public:
    // The toolkit's spacing when none is set.
    static constexpr double defaultSpacing = 8;

    FakeStackView() : FakeViewBase("StackView", Rect{}) {}

    void setOrientation(StackOrientation orientation) override;
    void setAlignment(LayoutAttribute alignment) override;
    void setSpacing(double spacing) override;
    View& addArrangedSubview(std::unique_ptr<View> view) override;
    void setCustomSpacing(double spacing, const View& after) override;

    const std::optional<StackOrientation>& orientation() const { return orientation_; }
    const std::optional<LayoutAttribute>& alignment() const { return alignment_; }
    const std::optional<double>& spacing() const { return spacing_; }
    const std::vector<View*>& arrangedSubviews() const { return arranged_; }
    // Every setCustomSpacing() call, in order.
    const std::vector<std::pair<const View*, double>>& customSpacings() const {
        return customSpacings_;
    }
    // The gap after each arranged view but the last: its latest custom spacing, else the common
    // spacing.
    std::vector<double> gaps() const;

private:
    std::optional<StackOrientation> orientation_;
    std::optional<LayoutAttribute> alignment_;
    std::optional<double> spacing_;
    std::vector<View*> arranged_;
    std::vector<std::pair<const View*, double>> customSpacings_;
};

} // namespace vesperlock::platform::fake
