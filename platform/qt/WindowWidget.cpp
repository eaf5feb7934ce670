#include "platform/qt/WindowWidget.h"

#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QKeyEvent>

namespace vesperlock::platform::qt {

WindowWidget::WindowWidget(QtWindow* owner, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), owner_(owner) {
    qApp->installEventFilter(this);
}

platform::KeyEvent WindowWidget::keyEquivalentFor(const QKeyEvent& event) {
    platform::KeyEvent result;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ControlModifier) {
        result.modifierFlags |= platform::ModifierFlag::Command;
    }
    if (modifiers & Qt::MetaModifier) {
        result.modifierFlags |= platform::ModifierFlag::Control;
    }
    if (modifiers & Qt::AltModifier) {
        result.modifierFlags |= platform::ModifierFlag::Option;
    }
    const bool shift = modifiers & Qt::ShiftModifier;
    if (shift) {
        result.modifierFlags |= platform::ModifierFlag::Shift;
    }
    // The text of a key pressed with Control is a control character, so the key code tells the
    // character: letters by case of Shift, other printable keys as Qt reports them (already
    // shifted, e.g. Key_Exclam for Shift+1).
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char letter = static_cast<char>((shift ? 'A' : 'a') + (key - Qt::Key_A));
        result.charactersIgnoringModifiers = std::string(1, letter);
    } else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        result.charactersIgnoringModifiers = std::string(1, static_cast<char>(key));
    }
    return result;
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !owner_ || !owner_->hooks()) {
        return false;
    }
    // A key press travels from the focus widget up to the window; offer it once, at the start.
    QObject* first = QApplication::focusWidget();
    if (!first) {
        first = QApplication::activeWindow();
    }
    auto* target = qobject_cast<QWidget*>(watched);
    if (watched != first || !target || target->window() != this) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        return false;
    }
    return owner_->offerKeyEquivalent(keyEquivalentFor(*key));
}

bool WindowWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && owner_) {
        owner_->activated();
    }
    return QWidget::event(event);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (owner_) {
        owner_->fillWithContent();
    }
}

} // namespace vesperlock::platform::qt
