#include "overlay/CodeField.h"

#include "overlay/OverlayWindow.h"

#include <QKeyEvent>

namespace vesperlock {

CodeField::CodeField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
}

void CodeField::keyPressEvent(QKeyEvent* event) {
    if (OverlayWindow::isQuitKey(*event)) {
        // Ignored here, the press goes on to the window, which quits.
        event->ignore();
        return;
    }
    // Alt and Super combinations are shortcuts, meant for the desktop, not text: typed into the
    // masked field they would spoil the code unseen.
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vesperlock
