/*
 * Builds an overlay on a fake desktop with TZ set to UTC0 for the test. The previous TZ value is
 * saved and restored afterwards, or TZ is unset if there was none. The accessors cast the
 * overlay's window, backdrop and field to their fake types and record a test failure if a cast
 * gives null.
 */
#pragma once

#include "overlay/Overlay.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vesperlock::test {

namespace fake = platform::fake;

// A fake desktop with an overlay on it, in a fixed time zone. The desktop is declared first so
// that it outlives the overlay's windows.
class OverlayFixture : public ::testing::Test {
protected:
    OverlayFixture() {
        if (const char* zone = std::getenv("TZ")) {
            // useZone overwrites TZ at once, so the previous value has to be read first.
            previousZone_ = zone;
        }
        useZone("UTC0");
    }
    ~OverlayFixture() override {
        if (previousZone_) {
            ::setenv("TZ", previousZone_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
    }

    static void useZone(const char* zone) { ::setenv("TZ", zone, 1); }

    fake::FakeWindow& window(std::size_t index) {
        // at() throws for an index past the overlay's last window.
        auto* window = dynamic_cast<fake::FakeWindow*>(&overlay.windows().at(index)->window());
        EXPECT_NE(window, nullptr);
        return *window;
    }
    fake::FakeVisualEffectView& backdrop(std::size_t index) {
        auto* view = dynamic_cast<fake::FakeVisualEffectView*>(window(index).contentView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    fake::FakeSecureTextField& field() {
        auto* field = dynamic_cast<fake::FakeSecureTextField*>(overlay.field());
        EXPECT_NE(field, nullptr);
        return *field;
    }
    fake::TextFieldRecord& hint() { return *fake::TextFieldRecord::of(overlay.hintLabel()); }

    fake::FakeDesktop desktop;
    Overlay overlay{desktop, SleepConfig{}};

private:
    std::optional<std::string> previousZone_;
};

} // namespace vesperlock::test
