#pragma once

#include "platform/EditCommand.h"
#include "platform/Interface.h"

namespace vesperlock::platform {

class TextView;
class View;

// Sees every editing command of a text field before the field editor performs it.
class TextFieldDelegate : public Interface {
public:
    // Returns true when the command was handled here (the editor must not perform it), false to
    // let the editor perform its standard action.
    virtual bool control(View& control, TextView& textView, EditCommand command) = 0;
};

} // namespace vesperlock::platform
