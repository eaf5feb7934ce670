#include "app/TrayMenu.h"

#include "app/AppLog.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>

namespace vesperlock {

void TrayMenu::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const QKeySequence pressed(event->keyCombination());
        for (QAction* action : actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut() == pressed) {
                close();
                action->trigger();
                return;
            }
        }
    }
    QMenu::keyPressEvent(event);
}

void TrayMenu::showEvent(QShowEvent* event) {
    // Qt connects the focused window to the application's focus tracking on each activation and
    // does not always disconnect a popup that loses focus by closing: without this, every
    // opening of the menu would leave one more connection on its window.
    // The slot is Qt's private one, named as Qt 6 names it; another major version is left alone.
#if QT_VERSION_MAJOR == 6
    if (QWindow* window = windowHandle(); window && QGuiApplication::focusWindow() != window) {
        if (!QObject::disconnect(window, SIGNAL(focusObjectChanged(QObject*)), qApp,
                                 SLOT(_q_updateFocusObject(QObject*)))) {
            qCDebug(lcTray) << "no focus-tracking connection left on the menu's window";
        }
    }
#endif
    QMenu::showEvent(event);
}

} // namespace vesperlock
