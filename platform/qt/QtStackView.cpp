/*
 * Lays arranged views out in a row or column through a zero-spacing QBoxLayout, with a fixed-size
 * spacer between neighbours. arranged_ owns each view together with its optional custom gap and
 * the spacer after it. Every setter that changes a gap or the orientation ends in updateSpacers,
 * which resizes all the spacers.
 */
#include "platform/qt/QtStackView.h"

#include <QSpacerItem>
#include <QWidget>

#include <cmath>

namespace vesperlock::platform::qt {

QtStackView::QtStackView() : QtViewBase(new QWidget, {}) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, widget());
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stack is as large as its arranged views need; its parent centres it.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
}

QtStackView::~QtStackView() {
    arranged_.clear();
}

void QtStackView::setOrientation(StackOrientation orientation) {
    orientation_ = orientation;
    layout_->setDirection(orientation == StackOrientation::Vertical ? QBoxLayout::TopToBottom
                                                                    : QBoxLayout::LeftToRight);
    for (const Arranged& a : arranged_) {
        if (QtViewNode* node = QtViewNode::of(a.view.get()); node && node->widget()) {
            layout_->setAlignment(node->widget(), itemAlignment());
        }
    }
    // Spacers are resized because their gap runs along the axis that just changed.
    updateSpacers();
}

void QtStackView::setAlignment(LayoutAttribute alignment) {
    alignment_ = alignment;
    for (const Arranged& a : arranged_) {
        if (QtViewNode* node = QtViewNode::of(a.view.get()); node && node->widget()) {
            layout_->setAlignment(node->widget(), itemAlignment());
        }
    }
}

Qt::Alignment QtStackView::itemAlignment() const {
    switch (alignment_) {
    case LayoutAttribute::CenterX:
        return Qt::AlignHCenter;
    case LayoutAttribute::CenterY:
        return Qt::AlignVCenter;
    default:
        // Any other attribute gives no alignment, so the widget fills its cell across the stack's
        // axis.
        return {};
    }
}

void QtStackView::setSpacing(double spacing) {
    spacing_ = spacing;
    updateSpacers();
}

platform::View& QtStackView::addArrangedSubview(std::unique_ptr<platform::View> view) {
    platform::View& result = *view;
    QtViewNode* node = QtViewNode::of(view.get());
    // The first view gets no spacer; each later view follows a spacer recorded on the previous
    // entry, giving A, spacer, B, spacer, C, with C's spacerAfter null.
    if (!arranged_.empty()) {
        auto* spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout_->addItem(spacer);
        arranged_.back().spacerAfter = spacer;
    }
    if (node && node->widget()) {
        layout_->addWidget(node->widget(), 0, itemAlignment());
        node->widget()->show();
    }
    arranged_.push_back({std::move(view), std::nullopt, nullptr});
    updateSpacers();
    return result;
}

void QtStackView::setCustomSpacing(double spacing, const platform::View& after) {
    for (Arranged& a : arranged_) {
        // Views are matched by identity. The last view has no spacer, so its stored gap waits
        // until another view is added.
        if (a.view.get() == &after) {
            a.customSpacingAfter = spacing;
        }
    }
    updateSpacers();
}

void QtStackView::updateSpacers() {
    for (const Arranged& a : arranged_) {
        if (!a.spacerAfter) {
            continue;
        }
        // The gap is rounded to whole pixels: with spacing_ 8 and a custom 12.4 after one view,
        // that spacer is 12 along the axis and the others are 8.
        const int gap = static_cast<int>(std::lround(a.customSpacingAfter.value_or(spacing_)));
        if (orientation_ == StackOrientation::Vertical) {
            a.spacerAfter->changeSize(0, gap, QSizePolicy::Fixed, QSizePolicy::Fixed);
        } else {
            a.spacerAfter->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
    }
    layout_->invalidate();
}

} // namespace vesperlock::platform::qt
