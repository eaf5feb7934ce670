/*
 * Backs a plain view with a container widget placed at the given frame.
 */
#include "platform/qt/QtView.h"

#include "platform/qt/ContainerWidget.h"

namespace vesperlock::platform::qt {

QtView::QtView(const platform::Rect& frame) : QtViewBase(new ContainerWidget, frame) {}

} // namespace vesperlock::platform::qt
