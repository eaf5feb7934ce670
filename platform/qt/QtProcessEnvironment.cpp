/*
 * Answers questions about the process from the argument copy it was given and from the live
 * environment, which is read again at each call. HOME alone falls back to the password database.
 */
#include "platform/qt/QtProcessEnvironment.h"

#include "platform/xdg/AutostartLoginItem.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vesperlock::platform::qt {

QtProcessEnvironment::QtProcessEnvironment(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {}

std::optional<std::string> QtProcessEnvironment::variable(std::string_view name) const {
    // A variable set to an empty string yields an empty string, not nullopt.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> QtProcessEnvironment::lookup(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value) {
        return std::string(value);
    }
    if (name == "HOME") {
        // The fallback is the home directory in the password entry of the real user ID, used only
        // when HOME itself is unset.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
            return std::string(entry->pw_dir);
        }
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> QtProcessEnvironment::applicationConfigDirectories() const {
    // The result holds either one directory or none, when no config home can be worked out.
    if (auto home = xdg::AutostartLoginItem::configHome(&QtProcessEnvironment::lookup)) {
        return {*home};
    }
    return {};
}

} // namespace vesperlock::platform::qt
