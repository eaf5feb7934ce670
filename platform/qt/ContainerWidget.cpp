#include "platform/qt/ContainerWidget.h"

#include "platform/qt/QtViewNode.h"

#include <QEvent>

namespace vesperlock::platform::qt {

ContainerWidget::ContainerWidget(QWidget* parent) : QWidget(parent) {}

bool ContainerWidget::event(QEvent* event) {
    // A child's preferred size changed (a label got longer text): centre it again.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        layoutChildren();
    }
    return QWidget::event(event);
}

void ContainerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ContainerWidget::layoutChildren() {
    if (QtViewNode* node = QtViewNode::ofWidget(this)) {
        node->layoutSubviews();
    }
}

} // namespace vesperlock::platform::qt
