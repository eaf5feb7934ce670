/*
 * Decides, before any display opens, whether the program only prints help or version text. It
 * scans the arguments after the program path for the known flags, and help wins when both are
 * given.
 */
#include "app/CommandLine.h"

#include <algorithm>

namespace vesperlock {

std::optional<std::string> CommandLine::information(const std::vector<std::string>& arguments) {
    const auto given = [&](std::initializer_list<const char*> names) {
        // Skips the program path, unless the list is empty: {"vesperlock", "-h"} scans only "-h".
        return std::any_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                           [&](const std::string& argument) {
                               return std::find(names.begin(), names.end(), argument) !=
                                      names.end();
                           });
    };
    if (given({"--help", "-h"})) {
        return "Usage: vesperlock [--verify]\n"
               "Enforces a bedtime: from the tray, it covers every screen during the bedtime\n"
               "window set in its settings window until the unlock code is typed.\n"
               "\n"
               "  --verify   run a one-minute self-check on the desktop and exit\n"
               "  --help     show this text and exit\n"
               "  --version  show the version and exit\n"
               "\n"
               "The configuration file: $VESPERLOCK_CONFIG, or Vesperlock/config.json in the\n"
               "user's configuration folder. More in man vesperlock.\n";
    }
    if (given({"--version"})) {
        return std::string("vesperlock ") + VESPERLOCK_VERSION + "\n";
    }
    // Other arguments are ignored here, and the program runs.
    return std::nullopt;
}

} // namespace vesperlock
