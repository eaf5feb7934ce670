#include "platform/fake/FakeEnvironment.h"

namespace vesperlock::platform::fake {

// The map's transparent comparator finds a string_view name without building a std::string.
std::optional<std::string> FakeEnvironment::variable(std::string_view name) const {
    auto found = variables_.find(name);
    if (found == variables_.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace vesperlock::platform::fake
