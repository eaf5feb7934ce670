/*
 * Backs the visual effect view with a BackdropWidget placed at the given frame.
 */
#include "platform/qt/QtVisualEffectView.h"

#include "platform/qt/BackdropWidget.h"

namespace vesperlock::platform::qt {

QtVisualEffectView::QtVisualEffectView(const platform::Rect& frame)
    : QtViewBase(new BackdropWidget, frame) {}

} // namespace vesperlock::platform::qt
