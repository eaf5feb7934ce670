/*
 * Builds the fake desktop's objects and keeps the bookkeeping the tests read. Windows get ids
 * counting up from 1, are listed as live from makeWindow() until windowGone(), and both events go
 * to the shared journal, so their order can be checked against other effects. Views, fields and
 * panels are made as their fake types. activateConstraints() checks each constraint against the
 * view records' trees before storing it on its first view.
 */
#include "platform/fake/FakeWindowSystem.h"

#include "platform/fake/FakeFormHost.h"
#include "platform/fake/FakeSecureTextField.h"
#include "platform/fake/FakeStackView.h"
#include "platform/fake/FakeTextField.h"
#include "platform/fake/FakeTextView.h"
#include "platform/fake/FakeView.h"
#include "platform/fake/FakeVisualEffectView.h"

#include <algorithm>

namespace vesperlock::platform::fake {

std::unique_ptr<Window> FakeWindowSystem::makeWindow(const Rect& contentRect,
                                                     std::uint64_t styleMask, std::uint64_t backing,
                                                     bool defer, WindowHooks* hooks) {
    // Ids are never reused, so windowsMade() stays nextWindowId_ - 1 after windows are destroyed.
    int id = nextWindowId_++;
    auto window =
        std::make_unique<FakeWindow>(*this, id, contentRect, styleMask, backing, defer, hooks);
    // Only a raw pointer is kept; the caller owns the window, and windowGone() is what removes it
    // from this list again.
    windows_.push_back(window.get());
    journal_.add("makeWindow " + std::to_string(id));
    return window;
}

void FakeWindowSystem::windowGone(FakeWindow& window) {
    std::erase(windows_, &window);
    // Clearing the key window keeps keyWindow() from returning a pointer to a destroyed window.
    if (keyWindow_ == &window) {
        keyWindow_ = nullptr;
    }
    journal_.add("window " + std::to_string(window.id()) + " destroyed");
}

std::unique_ptr<View> FakeWindowSystem::makeView(const Rect& frame) {
    return std::make_unique<FakeView>(frame);
}

std::unique_ptr<VisualEffectView> FakeWindowSystem::makeVisualEffectView(const Rect& frame) {
    return std::make_unique<FakeVisualEffectView>(frame);
}

std::unique_ptr<StackView> FakeWindowSystem::makeStackView() {
    return std::make_unique<FakeStackView>();
}

std::unique_ptr<TextField> FakeWindowSystem::makeLabel(std::string text) {
    return std::make_unique<FakeTextField>(std::move(text));
}

std::unique_ptr<SecureTextField> FakeWindowSystem::makeSecureTextField() {
    return std::make_unique<FakeSecureTextField>();
}

std::unique_ptr<TextView> FakeWindowSystem::makeTextView() {
    // Of all the factories, only this one counts what it makes.
    ++textViewsMade_;
    return std::make_unique<FakeTextView>();
}

void FakeWindowSystem::activateConstraints(const std::vector<LayoutConstraint>& constraints) {
    ++constraintActivations_;
    for (const LayoutConstraint& constraint : constraints) {
        // A first item the fake did not make, or a null one, has no record and the constraint is
        // refused.
        ViewRecord* first = ViewRecord::of(constraint.first);
        if (first == nullptr) {
            constraintErrors_.push_back("constraint without a first view");
            continue;
        }
        // A constraint with no second item needs no common ancestor and is stored as it is.
        if (constraint.second != nullptr) {
            ViewRecord* second = ViewRecord::of(constraint.second);
            // Two views share an ancestor exactly when their roots are the same record: two views
            // added under one content view pass, while a view never added anywhere fails against
            // any other view.
            if (second == nullptr || &second->root() != &first->root()) {
                constraintErrors_.push_back("no common ancestor: " + first->describe() + " and " +
                                            (second != nullptr ? second->describe() : "?"));
                continue;
            }
        }
        first->addConstraint(constraint);
    }
}

std::unique_ptr<View> FakeWindowSystem::makeFormHost(Form& form) {
    return std::make_unique<FakeFormHost>(form);
}

std::unique_ptr<OpenPanel> FakeWindowSystem::makeOpenPanel() {
    // A deque keeps earlier entries at fixed addresses when more are appended, so each panel can
    // keep referring to its own entry.
    openPanels_.emplace_back();
    return std::make_unique<FakeOpenPanel>(openPanelAnswer_, openPanels_.back());
}

} // namespace vesperlock::platform::fake
