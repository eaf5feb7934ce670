#pragma once

#include "platform/EditCommand.h"

#include <QLineEdit>

#include <functional>
#include <optional>

namespace vesperlock::platform::qt {

// A line edit that offers its editing keys (Return, Tab, Escape, arrows, deletion) as editing
// commands first; a command nobody handles gets the line edit's own behaviour.
class CodeLineEdit : public QLineEdit {
public:
    // Returns true when the command was handled and the key must not be processed further.
    using CommandHandler = std::function<bool(EditCommand)>;

    explicit CodeLineEdit(QWidget* parent = nullptr);

    void setCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

    static std::optional<EditCommand> commandFor(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    CommandHandler handler_;
};

} // namespace vesperlock::platform::qt
