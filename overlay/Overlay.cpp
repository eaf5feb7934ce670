#include "overlay/Overlay.h"

#include "core/LocalTime.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace vesperlock {

namespace {

constexpr std::uint64_t overlayCollectionBehavior =
    platform::CollectionBehavior::CanJoinAllSpaces | platform::CollectionBehavior::Stationary |
    platform::CollectionBehavior::IgnoresCycle | platform::CollectionBehavior::FullScreenAuxiliary;
constexpr std::uint32_t flexibleSize =
    platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight;
constexpr int hudWindowMaterial = 13;
constexpr int noFocusRing = 1;

constexpr const char* noCodeHint = "Set an unlock code in Vesperlock Settings";

// The shortest decimal that reads back as the same double, with a digit after the point. Fixed
// notation throughout, so a huge or tiny coordinate never turns into an exponent form.
std::string formatCoordinate(double value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".ni") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string screenLine(std::size_t index, const platform::Rect& frame) {
    return "OVERLAY screen=" + std::to_string(index) + " frame=(" + formatCoordinate(frame.x) +
           ", " + formatCoordinate(frame.y) + ", " + formatCoordinate(frame.width) + ", " +
           formatCoordinate(frame.height) + ")";
}

std::unique_ptr<platform::TextField> makeLabel(platform::WindowSystem& windows, std::string text,
                                               platform::Font font, platform::Color color) {
    auto label = windows.makeLabel(std::move(text));
    label->setFont(font);
    label->setTextColor(color);
    label->setAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(platform::Color{platform::ColorName::Clear});
    label->setBezeled(false);
    label->setEditable(false);
    return label;
}

} // namespace

Overlay::Overlay(platform::Desktop& desktop, SleepConfig config)
    : config(std::move(config)), desktop_(desktop) {}

void Overlay::show() {
    if (!windows_.empty()) {
        return;
    }
    std::vector<platform::Screen> screens = desktop_.windowSystem().screens();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        windows_.push_back(makeWindow(screens[i], i == 0));
        desktop_.console().writeOutputLine(screenLine(i, screens[i].frame));
    }
    desktop_.application().activate(true);
    refreshClock();
    if (field_ != nullptr) {
        if (platform::Window* window = field_->window()) {
            window->makeFirstResponder(field_);
        }
    }
}

std::unique_ptr<OverlayWindow> Overlay::makeWindow(const platform::Screen& screen, bool primary) {
    platform::WindowSystem& windows = desktop_.windowSystem();
    const platform::Rect& frame = screen.frame;
    auto overlayWindow = std::make_unique<OverlayWindow>(windows, desktop_.application(), frame,
                                                         platform::WindowStyleMask::Borderless,
                                                         platform::BackingStore::Buffered, false);
    platform::Window& window = overlayWindow->window();
    window.setLevel(windows.shieldingWindowLevel());
    window.setOpaque(false);
    window.setBackgroundColor(platform::Color{platform::ColorName::Clear});
    window.setIgnoresMouseEvents(false);
    window.setHasShadow(false);
    window.setCollectionBehavior(overlayCollectionBehavior);
    window.setFrame(frame, true);

    auto backdrop = windows.makeVisualEffectView({0, 0, frame.width, frame.height});
    backdrop->setMaterial(hudWindowMaterial);
    backdrop->setBlendingMode(0);
    backdrop->setState(1);
    backdrop->setAutoresizingMask(flexibleSize);

    auto dimming = windows.makeView(backdrop->bounds());
    dimming->setWantsLayer(true);
    dimming->setLayerBackgroundColor(platform::Color{platform::ColorName::Black, 0.55});
    dimming->setAutoresizingMask(flexibleSize);
    backdrop->addSubview(std::move(dimming));

    if (primary) {
        addContent(*backdrop);
        window.setContentView(std::move(backdrop));
        window.makeKeyAndOrderFront();
    } else {
        window.setContentView(std::move(backdrop));
        window.orderFrontRegardless();
    }
    return overlayWindow;
}

void Overlay::addContent(platform::View& backdrop) {
    using platform::Color;
    using platform::ColorName;
    using platform::Font;
    using platform::FontWeight;
    using platform::LayoutAttribute;
    platform::WindowSystem& windows = desktop_.windowSystem();

    auto stack = windows.makeStackView();
    stack->setOrientation(platform::StackOrientation::Vertical);
    stack->setAlignment(LayoutAttribute::CenterX);
    stack->setSpacing(18);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);

    auto clock = makeLabel(windows, "", Font{96, FontWeight::Thin}, Color{ColorName::White, 0.95});
    auto message = makeLabel(windows, config.message, Font{34, FontWeight::Medium},
                             Color{ColorName::White, 0.9});
    std::string hintText =
        config.passcodeSHA256.empty()
            ? std::string(noCodeHint)
            : "Enter your code for " + std::to_string(config.graceMinutes) + " more minutes";
    auto hint = makeLabel(windows, std::move(hintText), Font{14, FontWeight::Regular},
                          Color{ColorName::White, 0.5});

    auto field = windows.makeSecureTextField();
    field->setPlaceholderString("Unlock code");
    field->setAlignment(platform::TextAlignment::Center);
    field->setFont(Font{18, FontWeight::Default});
    field->setDelegate(this);
    field->setFocusRingType(noFocusRing);
    windows.activateConstraints(
        {{field.get(), LayoutAttribute::Width, nullptr, LayoutAttribute::NotAnAttribute, 260}});

    auto quitHint = makeLabel(windows, "Stuck? Press ⌘Q to quit Vesperlock",
                              Font{12, FontWeight::Regular}, Color{ColorName::White, 0.3});

    auto* clockLabel = clock.get();
    auto* messageLabel = message.get();
    auto* hintLabel = hint.get();
    auto* codeField = field.get();
    stack->addArrangedSubview(std::move(clock));
    stack->addArrangedSubview(std::move(message));
    stack->addArrangedSubview(std::move(hint));
    stack->addArrangedSubview(std::move(field));
    stack->addArrangedSubview(std::move(quitHint));
    stack->setCustomSpacing(34, *messageLabel);
    stack->setCustomSpacing(28, *codeField);

    platform::View& placed = backdrop.addSubview(std::move(stack));
    windows.activateConstraints(
        {{&placed, LayoutAttribute::CenterX, &backdrop, LayoutAttribute::CenterX, 0},
         {&placed, LayoutAttribute::CenterY, &backdrop, LayoutAttribute::CenterY, 0}});

    clockLabel_ = clockLabel;
    hintLabel_ = hintLabel;
    field_ = codeField;
}

void Overlay::hide() {
    desktop_.console().writeOutputLine("OVERLAY hidden");
    for (const auto& window : windows_) {
        window->window().orderOut();
    }
    windows_.clear();
    clockLabel_ = nullptr;
    hintLabel_ = nullptr;
    field_ = nullptr;
}

void Overlay::refreshClock() {
    if (clockLabel_ != nullptr) {
        // Worked out afresh each call, so a change of time zone shows at the next tick.
        if (auto local = LocalTime::at(desktop_.eventLoop().now())) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d", local->hour, local->minute);
            clockLabel_->setStringValue(text);
        }
    }
    if (field_ != nullptr) {
        platform::Window* window = field_->window();
        platform::Responder* first = window != nullptr ? window->firstResponder() : nullptr;
        // Equal while the field is being edited (its editor holds the role), or both absent.
        if (first != field_->currentEditor() && window != nullptr) {
            window->makeFirstResponder(field_);
        }
    }
}

bool Overlay::control(platform::View& control, platform::TextView& /*textView*/,
                      platform::EditCommand command) {
    if (command != platform::EditCommand::InsertNewline) {
        return false;
    }
    auto* textField = dynamic_cast<platform::TextField*>(&control);
    if (textField == nullptr) {
        return false;
    }
    std::string entered = textField->stringValue();
    textField->setStringValue("");
    if (config.passcodeSHA256.empty()) {
        if (hintLabel_ != nullptr) {
            hintLabel_->setStringValue(noCodeHint);
        }
        return true;
    }
    if (config.accepts(entered)) {
        // A copy: the callback hides the overlay and may replace onUnlock itself.
        if (auto unlock = onUnlock) {
            unlock();
        }
        return true;
    }
    if (hintLabel_ != nullptr) {
        hintLabel_->setStringValue("Wrong code");
        hintLabel_->setTextColor(platform::Color{platform::ColorName::SystemRed, 0.85});
    }
    return true;
}

} // namespace vesperlock
