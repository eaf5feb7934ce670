#pragma once

#include "app/NoticeSchedule.h"

#include <QObject>

namespace vesperlock {

// Posts notices to the desktop's notification service (org.freedesktop.Notifications on the
// session bus), each replacing the one before it. Asynchronous and silent: without a service,
// or without a session bus, nothing happens and nothing waits.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void post(const Notice& notice);

private:
    // The service's id of the notice on screen, which the next one replaces.
    uint onScreenId_ = 0;
};

} // namespace vesperlock
