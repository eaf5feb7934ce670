#pragma once

#include "platform/OpenPanel.h"

namespace vesperlock::platform::qt {

// A modal QFileDialog that chooses one existing file of any name or type.
class QtOpenPanel : public platform::OpenPanel {
public:
    // Qt's dialog chooses either files or folders; only files are ever asked for here.
    void setCanChooseDirectories(bool canChoose) override { canChooseDirectories_ = canChoose; }
    int runModal() override;
    std::optional<std::filesystem::path> url() const override { return url_; }

private:
    bool canChooseDirectories_ = false;
    std::optional<std::filesystem::path> url_;
};

} // namespace vesperlock::platform::qt
