#pragma once

#include "platform/Interface.h"

#include <filesystem>
#include <optional>

namespace vesperlock::platform {

// A modal chooser of one existing file.
class OpenPanel : public Interface {
public:
    static constexpr int responseOK = 1;
    static constexpr int responseCancel = 0;

    // false: folders cannot be chosen; files of any name or type can.
    virtual void setCanChooseDirectories(bool canChoose) = 0;
    // Shows the panel and blocks until the user closes it; responseOK when a file was chosen.
    virtual int runModal() = 0;
    // The chosen file, or none.
    virtual std::optional<std::filesystem::path> url() const = 0;
};

} // namespace vesperlock::platform
