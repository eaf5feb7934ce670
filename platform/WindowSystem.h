#pragma once

#include "platform/Form.h"
#include "platform/Interface.h"
#include "platform/LayoutConstraint.h"
#include "platform/OpenPanel.h"
#include "platform/Rect.h"
#include "platform/Screen.h"
#include "platform/SecureTextField.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "platform/TextView.h"
#include "platform/View.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"
#include "platform/WindowHooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesperlock::platform {

// Screens, windows and the views and panels shown in them.
class WindowSystem : public Interface {
public:
    // The attached screens in a stable order, the primary screen first; may be empty.
    virtual std::vector<Screen> screens() const = 0;
    // The level of windows that shield the display: above ordinary windows, panels and docks.
    virtual std::int64_t shieldingWindowLevel() const = 0;
    // A window of the given content rectangle, WindowStyleMask bits and BackingStore type, not yet
    // shown. `hooks` (not owned, may be null) adds the window subclass's behaviour and must outlive
    // the window.
    virtual std::unique_ptr<Window> makeWindow(const Rect& contentRect, std::uint64_t styleMask,
                                               std::uint64_t backing, bool defer,
                                               WindowHooks* hooks) = 0;
    // A plain view.
    virtual std::unique_ptr<View> makeView(const Rect& frame) = 0;
    // A view showing a blurred image of what lies behind its window.
    virtual std::unique_ptr<VisualEffectView> makeVisualEffectView(const Rect& frame) = 0;
    virtual std::unique_ptr<StackView> makeStackView() = 0;
    // A static label: not selectable, not editable, one line.
    virtual std::unique_ptr<TextField> makeLabel(std::string text) = 0;
    virtual std::unique_ptr<SecureTextField> makeSecureTextField() = 0;
    // A fresh text view, to stand in for a field editor in a direct delegate call.
    virtual std::unique_ptr<TextView> makeTextView() = 0;
    // Activates the constraints together; the views must already be in one view tree.
    virtual void activateConstraints(const std::vector<LayoutConstraint>& constraints) = 0;
    // A view that shows and runs `form` (not owned; it must outlive the view).
    virtual std::unique_ptr<View> makeFormHost(Form& form) = 0;
    // A new file-open panel with the platform's defaults.
    virtual std::unique_ptr<OpenPanel> makeOpenPanel() = 0;
};

} // namespace vesperlock::platform
