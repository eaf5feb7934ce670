#include "platform/xdg/AutostartLoginItem.h"

#include "core/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <utility>

namespace vesperlock::platform::xdg {

namespace {

constexpr std::string_view reservedInExec = " \t\n\"'\\><~|&;$*?#()`";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Why a path cannot be written into a desktop entry, whose values are UTF-8 text without control
// characters other than the escapable tab, line feed and carriage return.
std::optional<std::string> unrepresentable(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f) {
                return "it contains a control character";
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((byte & 0xe0) == 0xc0) {
            length = 2;
            code = byte & 0x1f;
        } else if ((byte & 0xf0) == 0xe0) {
            length = 3;
            code = byte & 0x0f;
        } else if ((byte & 0xf8) == 0xf0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return "it is not valid UTF-8";
        }
        if (i + length > text.size()) {
            return "it is not valid UTF-8";
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return "it is not valid UTF-8";
            }
            code = (code << 6) | (next & 0x3f);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return "it is not valid UTF-8";
        }
        i += length;
    }
    return std::nullopt;
}

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

} // namespace

AutostartLoginItem::AutostartLoginItem(std::filesystem::path configHome,
                                       std::filesystem::path executable)
    : entry_(std::move(configHome) / "autostart" / "vesperlock.desktop"),
      executable_(std::move(executable)) {}

std::optional<std::filesystem::path> AutostartLoginItem::configHome(
    const std::function<std::optional<std::string>(std::string_view)>& environment) {
    if (auto xdg = environment("XDG_CONFIG_HOME"); xdg && !xdg->empty()) {
        std::filesystem::path path(*xdg);
        if (path.is_absolute()) {
            return path;
        }
    }
    if (auto home = environment("HOME"); home && !home->empty()) {
        std::filesystem::path path(*home);
        if (path.is_absolute()) {
            return path / ".config";
        }
    }
    return std::nullopt;
}

std::string AutostartLoginItem::execValue(const std::filesystem::path& executable) {
    const std::string& raw = executable.native();
    // Quoting level: one argument, in double quotes when it holds a reserved character, with
    // backslash before the four characters that stay special inside the quotes.
    std::string argument;
    if (raw.find_first_of(reservedInExec) == std::string::npos) {
        argument = raw;
    } else {
        argument = "\"";
        for (char c : raw) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                argument += '\\';
            }
            argument += c;
        }
        argument += '"';
    }
    // Field-code level, then the string escapes every value gets; readers undo them in the
    // opposite order.
    std::string value;
    for (char c : argument) {
        switch (c) {
        case '%':
            value += "%%";
            break;
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

bool AutostartLoginItem::isEnabled() const {
    if (!entry_.is_absolute()) {
        return false;
    }
    struct stat info {};
    if (::stat(entry_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    std::ifstream in(entry_);
    if (!in) {
        return false;
    }
    bool inMainGroup = false;
    bool hidden = false;
    bool gnomeDisabled = false;
    std::string line;
    while (std::getline(in, line)) {
        const auto text = trimmed(line);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (text.front() == '[') {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        const auto key = trimmed(text.substr(0, equals));
        const auto value = trimmed(text.substr(equals + 1));
        if (key == "Hidden") {
            hidden = value == "true";
        } else if (key == "X-GNOME-Autostart-enabled") {
            // GNOME's own switch for an autostart entry turns it off this way.
            gnomeDisabled = value == "false";
        }
    }
    return !hidden && !gnomeDisabled;
}

std::optional<Error> AutostartLoginItem::setEnabled(bool enabled) {
    return enabled ? writeEntry() : removeEntry();
}

std::optional<Error> AutostartLoginItem::writeEntry() {
    if (!entry_.is_absolute()) {
        // Written relative to wherever the program was started, the entry would start nothing.
        return Error{"Launch at login needs your configuration folder, and none was found: "
                     "neither XDG_CONFIG_HOME nor HOME is an absolute path"};
    }
    if (!executable_.is_absolute()) {
        return Error{"Could not write " + quoted(entry_) + ": the program path " +
                     quoted(executable_) + " is not absolute"};
    }
    if (auto reason = unrepresentable(executable_.native())) {
        return Error{"Could not write " + quoted(entry_) + ": the program path " +
                     quoted(executable_) + " cannot be written there because " + *reason};
    }
    const std::string contents = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Vesperlock\n"
                                 "Comment=Enforces a bedtime\n"
                                 "Exec=" +
                                 execValue(executable_) +
                                 "\n"
                                 "Icon=vesperlock\n"
                                 "Terminal=false\n"
                                 "X-GNOME-Autostart-enabled=true\n";
    // Nothing secret in it: readable by all like any other desktop entry.
    if (auto error = AtomicFile::write(entry_, contents, 0644)) {
        return Error{std::move(error->description)};
    }
    return std::nullopt;
}

std::optional<Error> AutostartLoginItem::removeEntry() {
    if (!entry_.is_absolute()) {
        return std::nullopt;
    }
    // unlink, not remove: a folder standing at the entry's place is not ours to delete.
    if (::unlink(entry_.c_str()) == 0) {
        return std::nullopt;
    }
    const int error = errno;
    // ENOTDIR: something that is no folder stands where the autostart folder would be, so there
    // is no entry either.
    if (error == ENOENT || error == ENOTDIR) {
        return std::nullopt;
    }
    return Error{"Could not remove " + quoted(entry_) + ": " + std::strerror(error)};
}

} // namespace vesperlock::platform::xdg
