#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace vesperlock {

// The C library reads the time zone file again only when TZ changes or is unset. With TZ naming
// a file (":/etc/localtime" is a common setting), a new system time zone would not show until
// the program restarts. Asked at every tick, this looks at the file TZ names and, when it is
// another file or was written since, has the C library read it again.
class TimeZoneFile {
public:
    // Call before local times are worked out.
    void refresh();

    // The zone file a TZ value names, or none when it names a rule ("CET-1CEST") or is unset,
    // where the C library notices a change itself. Relative names lie under zoneDirectory.
    static std::optional<std::filesystem::path>
    namedFile(const std::optional<std::string>& tz, const std::filesystem::path& zoneDirectory);

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        off_t size = 0;
        friend bool operator==(const Stamp& a, const Stamp& b) {
            return a.device == b.device && a.inode == b.inode && a.size == b.size &&
                   a.modified.tv_sec == b.modified.tv_sec &&
                   a.modified.tv_nsec == b.modified.tv_nsec;
        }
    };
    bool looked_ = false;
    std::optional<std::string> tz_;
    std::optional<Stamp> stamp_;
};

} // namespace vesperlock
