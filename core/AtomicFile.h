#pragma once

#include "core/Error.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace vesperlock {

// Replaces a file so that a reader sees either the old contents or the whole new ones.
class AtomicFile {
public:
    // Creates missing parent folders (mode 0700), writes to a temporary file in the same folder,
    // fsyncs it, renames it over `path`, fsyncs the folder. On failure the old file is untouched
    // and no temporary file is left (except when only the final folder sync fails: the new file
    // is then in place but may not survive a power loss, and that is reported). The description
    // says what failed and where. A symbolic link at `path` is replaced like a file. Temporary
    // files that earlier writes of the same file left behind when they were killed are removed.
    static std::optional<Error> write(const std::filesystem::path& path, std::string_view contents,
                                      mode_t fileMode);

    // The file that `path` finally names when it is a symbolic link (through any chain of links,
    // existing or not); other paths as they are. Writing there keeps the links in place.
    static std::filesystem::path followLinks(std::filesystem::path path);
};

} // namespace vesperlock
