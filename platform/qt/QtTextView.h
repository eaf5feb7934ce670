#pragma once

#include "platform/TextView.h"
#include "platform/qt/QtViewBase.h"

namespace vesperlock::platform::qt {

// A text view that stands in for a field editor in direct delegate calls; it is never shown.
class QtTextView : public QtViewBase<platform::TextView> {
public:
    QtTextView();
};

} // namespace vesperlock::platform::qt
