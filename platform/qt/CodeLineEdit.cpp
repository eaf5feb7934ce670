#include "platform/qt/CodeLineEdit.h"

#include <QKeyEvent>

namespace vesperlock::platform::qt {

CodeLineEdit::CodeLineEdit(QWidget* parent) : QLineEdit(parent) {}

std::optional<EditCommand> CodeLineEdit::commandFor(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return EditCommand::InsertNewline;
    case Qt::Key_Tab:
        return EditCommand::InsertTab;
    case Qt::Key_Backtab:
        return EditCommand::InsertBacktab;
    case Qt::Key_Escape:
        return EditCommand::CancelOperation;
    case Qt::Key_Backspace:
        return EditCommand::DeleteBackward;
    case Qt::Key_Delete:
        return EditCommand::DeleteForward;
    case Qt::Key_Left:
        return EditCommand::MoveLeft;
    case Qt::Key_Right:
        return EditCommand::MoveRight;
    case Qt::Key_Up:
        return EditCommand::MoveUp;
    case Qt::Key_Down:
        return EditCommand::MoveDown;
    default:
        return std::nullopt;
    }
}

bool CodeLineEdit::event(QEvent* event) {
    // Tab and Backtab normally move the focus before keyPressEvent sees them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CodeLineEdit::keyPressEvent(QKeyEvent* event) {
    const std::optional<EditCommand> command = commandFor(*event);
    if (command && handler_) {
        // The handler may remove the whole overlay (a correct code); this widget is then only
        // scheduled for deletion, and nothing of the handler's owner is touched afterwards.
        const CommandHandler handler = handler_;
        if (handler(*command)) {
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // The standard action of Tab in a field: move to the next control.
        focusNextPrevChild(event->key() == Qt::Key_Tab);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vesperlock::platform::qt
