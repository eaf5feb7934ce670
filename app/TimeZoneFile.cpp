#include "app/TimeZoneFile.h"

#include "app/AppLog.h"
#include "app/ProcessSetup.h"

#include <QString>

#include <cstdlib>
#include <sys/stat.h>

namespace vesperlock {

std::optional<std::filesystem::path>
TimeZoneFile::namedFile(const std::optional<std::string>& tz,
                        const std::filesystem::path& zoneDirectory) {
    if (!tz || tz->empty()) {
        return std::nullopt;
    }
    std::string name = *tz;
    if (name.front() == ':') {
        name.erase(0, 1);
    } else if (name.front() != '/') {
        // Without the colon, a value that is not a path is read as a rule first.
        return std::nullopt;
    }
    if (name.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path path(name);
    return path.is_absolute() ? path : zoneDirectory / path;
}

void TimeZoneFile::refresh() {
    const std::optional<std::string> tz = ProcessSetup::environment("TZ");
    const auto file =
        namedFile(tz, ProcessSetup::environment("TZDIR").value_or("/usr/share/zoneinfo"));
    std::optional<Stamp> stamp;
    struct stat info {};
    // stat follows a link: /etc/localtime pointed at another zone is another file.
    if (file && ::stat(file->c_str(), &info) == 0) {
        stamp = Stamp{info.st_dev, info.st_ino, info.st_mtim, info.st_size};
    }
    // A TZ the user changed is read again anyway; a file that came, went or changed is not.
    const bool changed = looked_ && file && tz == tz_ && stamp != stamp_;
    looked_ = true;
    tz_ = tz;
    stamp_ = stamp;
    if (!changed) {
        return;
    }
    qCInfo(lcConfig).noquote() << "the time zone file" << QString::fromStdString(file->string())
                               << "changed: reading it again";
    // The C library compares TZ as text: the same file spelt another way makes it read again,
    // and the value as it was, once more, leaves TZ as the user set it.
    ::setenv("TZ", (":" + file->parent_path().string() + "/./" + file->filename().string()).c_str(),
             1);
    ::tzset();
    ::setenv("TZ", tz->c_str(), 1);
    ::tzset();
}

} // namespace vesperlock
