#pragma once

#include "platform/StackView.h"
#include "platform/qt/QtViewBase.h"

#include <QBoxLayout>

#include <memory>
#include <optional>
#include <vector>

class QSpacerItem;

namespace vesperlock::platform::qt {

// A box layout with explicit gaps: one spacer between neighbours (the layout's own spacing stays
// 0), so a custom gap after one view replaces the common spacing exactly.
class QtStackView : public QtViewBase<platform::StackView> {
public:
    QtStackView();
    ~QtStackView() override;

    void setOrientation(StackOrientation orientation) override;
    void setAlignment(LayoutAttribute alignment) override;
    void setSpacing(double spacing) override;
    platform::View& addArrangedSubview(std::unique_ptr<platform::View> view) override;
    void setCustomSpacing(double spacing, const platform::View& after) override;

private:
    struct Arranged {
        std::unique_ptr<platform::View> view;
        std::optional<double> customSpacingAfter;
        QSpacerItem* spacerAfter = nullptr;
    };

    Qt::Alignment itemAlignment() const;
    void updateSpacers();

    QBoxLayout* layout_;
    StackOrientation orientation_ = StackOrientation::Horizontal;
    LayoutAttribute alignment_ = LayoutAttribute::NotAnAttribute;
    double spacing_ = 8;
    std::vector<Arranged> arranged_;
};

} // namespace vesperlock::platform::qt
