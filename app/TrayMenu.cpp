#include "app/TrayMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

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

} // namespace vesperlock
