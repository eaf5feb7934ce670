#pragma once

#include "platform/View.h"
#include "platform/qt/QtViewBase.h"

namespace vesperlock::platform::qt {

// A plain view: a widget that lays out its subviews and may paint a background colour.
class QtView : public QtViewBase<platform::View> {
public:
    explicit QtView(const platform::Rect& frame);
};

} // namespace vesperlock::platform::qt
