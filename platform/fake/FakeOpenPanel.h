#pragma once

#include "platform/OpenPanel.h"

#include <filesystem>
#include <optional>

namespace vesperlock::platform::fake {

// What happened to one open panel; the window system keeps these after the panel is gone.
struct OpenPanelUse {
    std::optional<bool> canChooseDirectories;
    int runs = 0;
};

// A file-open panel that answers with the path it was made with (OK) or cancels when none.
class FakeOpenPanel final : public OpenPanel {
public:
    FakeOpenPanel(std::optional<std::filesystem::path> answer, OpenPanelUse& use)
        : answer_(std::move(answer)), use_(use) {}

    void setCanChooseDirectories(bool canChoose) override { use_.canChooseDirectories = canChoose; }
    int runModal() override;
    // Absent until runModal() has answered OK.
    std::optional<std::filesystem::path> url() const override { return chosen_; }

private:
    std::optional<std::filesystem::path> answer_;
    OpenPanelUse& use_;
    std::optional<std::filesystem::path> chosen_;
};

} // namespace vesperlock::platform::fake
