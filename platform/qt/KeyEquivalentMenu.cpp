/*
 * Lets a Ctrl key press choose the first enabled action whose shortcut matches it; any other key
 * gets QMenu's own handling.
 */
#include "platform/qt/KeyEquivalentMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

namespace vesperlock::platform::qt {

void KeyEquivalentMenu::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const QKeySequence pressed(event->keyCombination());
        for (QAction* action : actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut() == pressed) {
                // The menu closes first, so the action runs after it is gone.
                close();
                action->trigger();
                return;
            }
        }
    }
    QMenu::keyPressEvent(event);
}

} // namespace vesperlock::platform::qt
