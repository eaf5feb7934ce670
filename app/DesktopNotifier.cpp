/*
 * Sends each notice as an asynchronous Notify call to the desktop's notification service, giving
 * up quietly when no bus address is set, the bus cannot be reached or no service answers. The id
 * the service returns is kept and passed with the next call, so a new notice replaces the one on
 * screen rather than stacking beside it.
 */
#include "app/DesktopNotifier.h"

#include "app/AppLog.h"
#include "app/ProcessSetup.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace vesperlock {

void DesktopNotifier::post(const Notice& notice) {
    // Without a session bus address, connecting would start a bus of its own (dbus-launch)
    // that outlives Vesperlock.
    if (ProcessSetup::environment("DBUS_SESSION_BUS_ADDRESS").value_or("").empty()) {
        qCInfo(lcNotices) << "no session bus (DBUS_SESSION_BUS_ADDRESS is unset): not shown";
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcNotices) << "the session bus cannot be reached: not shown";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Only a service that runs already: the bus must not start one for us.
    call.setAutoStartService(false);
    // Notify's arguments in order: application name, the id to replace (0 for a new notice), icon,
    // summary, body, no actions, no hints, and -1 for the server's default timeout.
    call << QStringLiteral("Vesperlock") << onScreenId_ << QStringLiteral("vesperlock")
         << QString::fromStdString(notice.summary) << QString::fromStdString(notice.body)
         << QStringList() << QVariantMap() << -1;
    // Parented to the notifier and deleted after its reply, so post returns without waiting.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isValid()) {
                    onScreenId_ = reply.value();
                } else {
                    qCInfo(lcNotices).noquote() << "not shown, no notification service answered:"
                                                << reply.error().message();
                }
                finished->deleteLater();
            });
}

} // namespace vesperlock
