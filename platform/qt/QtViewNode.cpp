/*
 * Ties each platform view to a widget. The constructor tags the widget with a pointer to its node
 * so that ofWidget can find it, and addNodeSubview reparents child widgets, records their margins
 * and lists their nodes. layoutSubviews later places those children from each child's Placement,
 * which centreOnParent and the autoresizing setters fill in, while fixSize acts on the widget
 * directly.
 */
#include "platform/qt/QtViewNode.h"

#include "platform/qt/QtStyle.h"
#include "platform/qt/QtWindow.h"
#include "platform/qt/WindowWidget.h"

#include <QPalette>
#include <QVariant>

namespace vesperlock::platform::qt {

namespace {
constexpr const char* nodeProperty = "vesperlockViewNode";
}

QtViewNode::QtViewNode(platform::View& view, QWidget* widget, const platform::Rect& frame)
    : view_(view), widget_(widget) {
    widget_->setProperty(nodeProperty, QVariant::fromValue(static_cast<void*>(this)));
    // Fractional frame values are truncated, so an x of 10.7 becomes 10.
    widget_->setGeometry(static_cast<int>(frame.x), static_cast<int>(frame.y),
                         static_cast<int>(frame.width), static_cast<int>(frame.height));
}

QtViewNode::~QtViewNode() {
    // Subviews go first, so each widget is released by the node that made it.
    subviews_.clear();
    // These are only non-owning pointers; the views themselves were released above.
    subviewNodes_.clear();
    if (widget_) {
        // The widget is untagged first, so ofWidget returns null for it while it waits for
        // deferred deletion.
        widget_->setProperty(nodeProperty, QVariant());
        widget_->hide();
        widget_->deleteLater();
    }
}

QtViewNode* QtViewNode::of(const platform::View* view) {
    return dynamic_cast<QtViewNode*>(const_cast<platform::View*>(view));
}

QtViewNode* QtViewNode::ofWidget(const QWidget* widget) {
    if (!widget) {
        return nullptr;
    }
    // A widget without the property gives a null pointer.
    return static_cast<QtViewNode*>(widget->property(nodeProperty).value<void*>());
}

platform::Rect QtViewNode::nodeFrame() const {
    // Once the widget is gone, the QPointer is null and the frame is empty.
    const QRect g = widget_ ? widget_->geometry() : QRect();
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

platform::Rect QtViewNode::nodeBounds() const {
    const QRect g = widget_ ? widget_->geometry() : QRect();
    return {0, 0, double(g.width()), double(g.height())};
}

void QtViewNode::setNodeAutoresizingMask(std::uint32_t mask) {
    placement_.autoresizingMask = mask;
}

void QtViewNode::setNodeTranslatesAutoresizingMask(bool translates) {
    placement_.translatesAutoresizingMask = translates;
}

void QtViewNode::setNodeLayerBackgroundColor(const platform::Color& color) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QtStyle::toQColor(color));
    widget_->setPalette(palette);
    // A translucent fill is painted over whatever the parent drew beneath it.
    widget_->setAutoFillBackground(true);
}

platform::View& QtViewNode::addNodeSubview(std::unique_ptr<platform::View> subview) {
    QtViewNode* child = of(subview.get());
    platform::View& result = *subview;
    if (child && child->widget_) {
        const QRect g = child->widget_->geometry();
        child->widget_->setParent(widget_);
        child->widget_->setGeometry(g);
        // For example, in a 400 by 300 parent, a child at (20, 30) sized 100 by 50 keeps
        // rightMargin 280 and bottomMargin 220.
        child->placement_.rightMargin = widget_->width() - (g.x() + g.width());
        child->placement_.bottomMargin = widget_->height() - (g.y() + g.height());
        // Added above the existing subviews.
        child->widget_->raise();
        child->widget_->show();
        subviewNodes_.push_back(child);
    }
    // A subview without a widget is still owned but is never placed.
    subviews_.push_back(std::move(subview));
    return result;
}

platform::Window* QtViewNode::nodeWindow() const {
    if (!widget_) {
        return nullptr;
    }
    auto* top = dynamic_cast<WindowWidget*>(widget_->window());
    return top ? top->owner() : nullptr;
}

void QtViewNode::centreOnParent(LayoutAttribute axis, double offset) {
    if (axis == LayoutAttribute::CenterX) {
        placement_.centredX = true;
        placement_.offsetX = offset;
    } else if (axis == LayoutAttribute::CenterY) {
        placement_.centredY = true;
        placement_.offsetY = offset;
    }
}

void QtViewNode::fixSize(LayoutAttribute dimension, double constant) {
    // The size is truncated to whole pixels; dimensions other than width and height are ignored.
    const int size = static_cast<int>(constant);
    if (dimension == LayoutAttribute::Width) {
        widget_->setFixedWidth(size);
    } else if (dimension == LayoutAttribute::Height) {
        widget_->setFixedHeight(size);
    }
}

void QtViewNode::layoutSubviews() {
    for (QtViewNode* child : subviewNodes_) {
        placeSubview(*child);
    }
}

void QtViewNode::placeSubview(QtViewNode& child) const {
    QWidget* w = child.widget_;
    if (!w || !widget_) {
        return;
    }
    const Placement& p = child.placement_;
    QRect g = w->geometry();
    // Centring takes precedence over the autoresizing mask; a child that does neither keeps its
    // geometry.
    if (p.centredX || p.centredY) {
        // Constraint-placed: its preferred size, centred on the constrained axes.
        const QSize size = w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
        g.setSize(size);
        if (p.centredX) {
            // The space is halved with integer division before the offset is added: a 101-wide
            // child in a 400-wide parent with offset 0 gets left 149.
            g.moveLeft(static_cast<int>((widget_->width() - size.width()) / 2 + p.offsetX));
        }
        if (p.centredY) {
            g.moveTop(static_cast<int>((widget_->height() - size.height()) / 2 + p.offsetY));
        }
    } else if (p.translatesAutoresizingMask) {
        if (p.autoresizingMask & platform::AutoresizingMask::FlexibleWidth) {
            // With the margins above, widening the parent to 500 gives a width of 500 - 20 - 280 =
            // 200; a parent narrower than the margins gives 0.
            g.setWidth(std::max(0, widget_->width() - g.x() - p.rightMargin));
        }
        if (p.autoresizingMask & platform::AutoresizingMask::FlexibleHeight) {
            g.setHeight(std::max(0, widget_->height() - g.y() - p.bottomMargin));
        }
    }
    if (g != w->geometry()) {
        w->setGeometry(g);
    }
}

} // namespace vesperlock::platform::qt
