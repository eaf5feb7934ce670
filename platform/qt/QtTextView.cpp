/*
 * Backs the text view with a container widget at an empty frame.
 */
#include "platform/qt/QtTextView.h"

#include "platform/qt/ContainerWidget.h"

namespace vesperlock::platform::qt {

QtTextView::QtTextView() : QtViewBase(new ContainerWidget, {}) {}

} // namespace vesperlock::platform::qt
