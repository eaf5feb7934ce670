/*
 * Checks how TimeZoneFile maps a TZ value to the zone file it names. It also checks that refresh
 * picks up a zone file replaced in place while TZ itself stays as set. The first test compares a
 * table of TZ strings against a fixed zoneinfo root. The second copies host zone files into a
 * temporary folder and points TZ at the copy. It then reads the hour of one fixed moment through
 * LocalTime after each refresh.
 */
#include "app/TimeZoneFile.h"

#include "core/LocalTime.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vesperlock::test {
namespace {

namespace fs = std::filesystem;

TEST(TimeZoneFileTest, TzValuesThatNameAFile) {
    const fs::path zones = "/usr/share/zoneinfo";
    const std::pair<std::optional<std::string>, std::optional<fs::path>> cases[] = {
        {":/etc/localtime", fs::path("/etc/localtime")},
        {"/etc/localtime", fs::path("/etc/localtime")},
        {":Europe/Berlin", zones / "Europe/Berlin"},
        {"Europe/Berlin", std::nullopt}, // read as a rule first; the C library follows it itself
        {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
        {"", std::nullopt},
        {":", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // A leading colon before a relative name resolves it under the zones root, and an absolute
    // path stands as it is. A bare name, a POSIX rule, an empty value, a lone colon and an unset
    // TZ all give no file.
    for (const auto& [tz, file] : cases) {
        EXPECT_EQ(TimeZoneFile::namedFile(tz, zones), file) << tz.value_or("(unset)");
    }
}

TEST(TimeZoneFileTest, ANewZoneInTheFileTzNamesShowsAtTheNextRefresh) {
    const fs::path utc = "/usr/share/zoneinfo/Etc/UTC";
    const fs::path tokyo = "/usr/share/zoneinfo/Asia/Tokyo";
    // Both zone files come from the host, so without them the test is skipped rather than failed.
    if (!fs::exists(utc) || !fs::exists(tokyo)) {
        GTEST_SKIP() << "no zone files (package tzdata)";
    }
    TemporaryFolder folder;
    const fs::path zone = folder / "localtime";
    fs::copy_file(utc, zone);
    ScopedEnvironment environment;
    environment.set("TZ", ":" + zone.string());
    // 2024-01-15 12:00:00 UTC.
    const Moment noon{Seconds(1705320000.0)};
    TimeZoneFile watch;
    watch.refresh();
    ASSERT_EQ(LocalTime::at(noon)->hour, 12);

    // Set as the system does: another file put in its place.
    fs::copy_file(tokyo, folder / "next");
    // The rename swaps the contents at the watched path in one step, while its name and TZ stay
    // the same. So refresh has to notice the new file itself; a changed TZ will not tell it.
    fs::rename(folder / "next", zone);
    watch.refresh();
    EXPECT_EQ(LocalTime::at(noon)->hour, 21) << "Tokyo is nine hours ahead";
    EXPECT_EQ(std::getenv("TZ"), ":" + zone.string()) << "TZ is left as the user set it";

    // Nothing changed: nothing read again, the zone stays.
    watch.refresh();
    EXPECT_EQ(LocalTime::at(noon)->hour, 21);
}

} // namespace
} // namespace vesperlock::test
