#pragma once

namespace vesperlock::platform {

// Editing commands a field editor issues; InsertNewline is Return or Enter.
enum class EditCommand {
    InsertNewline,
    InsertTab,
    InsertBacktab,
    CancelOperation,
    DeleteBackward,
    DeleteForward,
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    Other,
};

} // namespace vesperlock::platform
