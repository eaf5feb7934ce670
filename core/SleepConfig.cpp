/*
 * Loads, queries and saves the bedtime configuration. load reads a size-capped regular file and
 * parses it while discarding nesting the record never reads. decode then takes each member
 * separately, keeping the default for anything malformed, and encode and save reverse this. Every
 * schedule query builds on evening, which lays a weekday's own times over the everyday window, and
 * on LocalTime::at, so answers follow the local clock and zone at each call.
 */
#include "core/SleepConfig.h"

#include "core/AtomicFile.h"
#include "core/LocalTime.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vesperlock {

namespace {

using Json = nlohmann::json;

// ASCII only and independent of the C locale, which is enough for hexadecimal digests: "AB12"
// becomes "ab12".
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// A whole number in the signed 64-bit range, whether written as an integer or as 5.0 or 1e2.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    // Integer-valued floats count: 1e2 gives 100 and 5.0 gives 5, while 5.5, infinity and NaN give
    // none.
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        // 2^63 is exact as a double, so >= refuses everything the cast would overflow, while -2^63
        // itself still passes.
        constexpr double bound = 9223372036854775808.0; // 2^63
        if (!std::isfinite(number) || std::trunc(number) != number || number < -bound ||
            number >= bound) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    default:
        return std::nullopt;
    }
}

// A pointer into the parsed value, not a copy; null alike for a missing key and a non-string.
const std::string* stringMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return nullptr;
    }
    return found->get_ptr<const std::string*>();
}

// Only regular files are read: a FIFO would block the caller and a device may never end.
std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO; fstat then refuses
    // it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) <= SleepConfig::maximumFileSize) {
        bytes.emplace();
        bytes->reserve(static_cast<std::size_t>(info.st_size));
        char buffer[16384];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            // Checked against the running total at each chunk: a file of exactly 1 MiB at fstat
            // that gains a byte during the read gives none.
            if (count > 0 &&
                bytes->size() + static_cast<std::size_t>(count) > SleepConfig::maximumFileSize) {
                // It grew while being read: as unreadable as a file too large from the start.
                bytes.reset();
                break;
            }
            if (count > 0) {
                bytes->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                bytes.reset();
                break;
            }
        }
    }
    ::close(fd);
    return bytes;
}

constexpr const char* daysKey = "days";

// Nothing below a top-level member is ever looked at but the days' own objects, so the rest is
// checked for syntax but not kept: deeply nested input then costs no memory. Made for one parse:
// it remembers which top-level member is being read.
Json::parser_callback_t keepShallow() {
    // The lambda owns the current top-level key, so each parse needs a fresh callback. Returning
    // false at a container start drops that container: in
    // {"days":{"mon":{"x":[1]}},"extra":{"a":1}}, mon's object opens at depth 2 and is kept, its
    // array at 3 is dropped, and extra's object at depth 1 is dropped.
    return [member = std::string()](int depth, Json::parse_event_t event, Json& parsed) mutable {
        if (event == Json::parse_event_t::key && depth == 1) {
            member = parsed.get<std::string>();
        }
        const bool opensContainer =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The top-level object at depth 0; "days" at 1 and its days at 2.
        const int kept = member == daysKey ? 3 : 1;
        return !(opensContainer && depth >= kept);
    };
}

// A day's own time: kept where it is a time, so that a malformed one follows every day's.
void readDayTime(const Json& day, const char* key, std::optional<std::string>& time) {
    // Only text that BedtimeWindow::minutes accepts is kept, so "25:00" or a number leaves the
    // day's time unset.
    if (const auto* text = stringMember(day, key); text && BedtimeWindow::minutes(*text)) {
        time = *text;
    }
}

bool timeParses(const std::optional<std::string>& time) {
    return !time || BedtimeWindow::minutes(*time);
}

} // namespace

std::string_view SleepConfig::dayKey(std::chrono::weekday weekday) {
    // c_encoding runs from 0 for Sunday to 6 for Saturday, matching both tables and the days
    // array.
    static constexpr std::string_view keys[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    return keys[weekday.c_encoding()];
}

std::string_view SleepConfig::dayName(std::chrono::weekday weekday) {
    static constexpr std::string_view names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
    return names[weekday.c_encoding()];
}

std::optional<BedtimeWindow> SleepConfig::evening(std::chrono::weekday weekday) const {
    const DaySchedule& own = day(weekday);
    if (own.off) {
        return std::nullopt;
    }
    BedtimeWindow window = everyday();
    // Own times are parsed again here, so an invalid one set in code rather than through decode
    // still falls back to the everyday time.
    if (own.start && BedtimeWindow::minutes(*own.start)) {
        window.start = *own.start;
    }
    if (own.end && BedtimeWindow::minutes(*own.end)) {
        window.end = *own.end;
    }
    return window;
}

bool SleepConfig::contains(Moment moment) const {
    const auto local = LocalTime::at(moment);
    if (!local) {
        return false;
    }
    const std::chrono::minutes minute = local->minuteOfDay();
    // Weekday arithmetic wraps modulo 7, so at 01:00 on a Sunday this is Saturday's evening, whose
    // window may still run past midnight.
    const auto yesterday = evening(local->weekday - std::chrono::days{1});
    const auto today = evening(local->weekday);
    return (yesterday && yesterday->holdsNextDay(minute)) ||
           (today && today->holdsOnStartDay(minute));
}

std::optional<SleepConfig::Start> SleepConfig::nextStart(Moment now) const {
    const auto local = LocalTime::at(now);
    if (!local) {
        return std::nullopt;
    }
    // Local offsets are whole minutes, so the local minute begins where the clock's does.
    const Moment minuteBegan = std::chrono::floor<std::chrono::minutes>(now);
    // Today's evening again a week on, when its start has passed and every other one is off.
    for (int ahead = 0; ahead <= 7; ++ahead) {
        const std::chrono::days offset{ahead};
        const auto window = evening(local->weekday + offset);
        if (!window) {
            continue;
        }
        // Moves the start of the current minute by whole days and by the minute difference: at
        // Monday 23:45:30 with 23:30 starts, ahead 0 gives Monday 23:30:00, which is not after
        // now, and ahead 1 gives Tuesday 23:30:00.
        const Moment at = minuteBegan + offset + (window->startMinute() - local->minuteOfDay());
        if (at > now) {
            return Start{at, *window};
        }
    }
    return std::nullopt;
}

std::optional<BedtimeWindow> SleepConfig::tonight(Moment now) const {
    const auto local = LocalTime::at(now);
    if (!local) {
        return std::nullopt;
    }
    const std::chrono::minutes minute = local->minuteOfDay();
    // A running window wins, today's first and then yesterday's past midnight; only when neither
    // holds is the next start sought.
    if (auto today = evening(local->weekday); today && today->holdsOnStartDay(minute)) {
        return today;
    }
    if (auto yesterday = evening(local->weekday - std::chrono::days{1});
        yesterday && yesterday->holdsNextDay(minute)) {
        return yesterday;
    }
    // At 20:00 with a 23:30 start, the window is 3.5 hours away and is returned; with tonight off
    // and tomorrow starting at 23:30, it is 27.5 hours away, so none is returned.
    if (auto next = nextStart(now); next && next->at - now <= std::chrono::days{1}) {
        return next->window;
    }
    return std::nullopt;
}

std::string SleepConfig::scheduleText() const {
    std::string text = everyday().text();
    // fromMonday % 7 maps 7 to Sunday's 0, so days run Monday to Sunday.
    for (unsigned fromMonday = 1; fromMonday <= 7; ++fromMonday) {
        const std::chrono::weekday weekday{fromMonday % 7};
        if (!day(weekday).differs()) {
            continue;
        }
        const auto window = evening(weekday);
        text += "; " + std::string(dayName(weekday)) + " " + (window ? window->text() : "off");
    }
    return text;
}

bool SleepConfig::isValid() const {
    return BedtimeWindow::minutes(start) && BedtimeWindow::minutes(end) && graceMinutes >= 1 &&
           !message.empty() && std::all_of(days.begin(), days.end(), [](const DaySchedule& day) {
               return timeParses(day.start) && timeParses(day.end);
           });
}

std::string SleepConfig::hash(std::string_view code) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Writes the 32 SHA-256 bytes into a buffer sized for any digest and sets length to their
    // count.
    EVP_Digest(code.data(), code.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    // Two digits per byte, high nibble first: 0x3f gives "3f".
    for (unsigned int i = 0; i < length; ++i) {
        text += hexDigits[digest[i] >> 4];
        text += hexDigits[digest[i] & 0x0f];
    }
    return text;
}

bool SleepConfig::accepts(std::string_view code) const {
    // No stored digest means no code is set, and then every typed code, the empty one included, is
    // refused.
    if (passcodeSHA256.empty()) {
        return false;
    }
    // Lower-cased again because a record built in code rather than through decode may hold
    // upper-case digits.
    return hash(code) == lowercased(passcodeSHA256);
}

std::optional<SleepConfig> SleepConfig::decode(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    SleepConfig config;
    // Each member is judged alone: a bad start keeps "23:30" while a good end from the same file
    // is still taken.
    if (const auto* text = stringMember(value, "start"); text && BedtimeWindow::minutes(*text)) {
        config.start = *text;
    }
    if (const auto* text = stringMember(value, "end"); text && BedtimeWindow::minutes(*text)) {
        config.end = *text;
    }
    if (const auto found = value.find("graceMinutes"); found != value.end()) {
        // 10, 10.0 and 1e1 all give 10; zero, negatives, fractions and non-numbers keep 5.
        if (const auto number = wholeNumber(*found); number && *number >= 1) {
            config.graceMinutes = *number;
        }
    }
    if (const auto* text = stringMember(value, "message"); text && !text->empty()) {
        config.message = *text;
    }
    if (const auto* text = stringMember(value, "passcodeSHA256")) {
        // Lower-cased but not checked for length or digits; an empty text leaves no code set.
        config.passcodeSHA256 = lowercased(*text);
    }
    if (const auto found = value.find(daysKey); found != value.end() && found->is_object()) {
        // Each weekday's key is looked up rather than the object walked, so unknown keys are
        // ignored and index stays the C encoding.
        for (unsigned index = 0; index < config.days.size(); ++index) {
            const auto day = found->find(dayKey(std::chrono::weekday{index}));
            if (day == found->end() || !day->is_object()) {
                continue;
            }
            DaySchedule& own = config.days[index];
            readDayTime(*day, "start", own.start);
            readDayTime(*day, "end", own.end);
            // Only a JSON boolean sets off; "yes" or 1 leave the evening on.
            if (const auto off = day->find("off"); off != day->end() && off->is_boolean()) {
                own.off = off->get<bool>();
            }
        }
    }
    return config;
}

nlohmann::json SleepConfig::encode() const {
    Json json{{"start", start},
              {"end", end},
              {"graceMinutes", graceMinutes},
              {"message", message},
              {"passcodeSHA256", passcodeSHA256}};
    // Only when some evening differs: a file without days stays as an older version wrote it.
    Json differing = Json::object();
    // A differing day carries only its set fields, such as {"off":true} or {"start":"00:30"}.
    for (unsigned index = 0; index < days.size(); ++index) {
        const DaySchedule& own = days[index];
        if (!own.differs()) {
            continue;
        }
        Json day = Json::object();
        if (own.start) {
            day["start"] = *own.start;
        }
        if (own.end) {
            day["end"] = *own.end;
        }
        if (own.off) {
            day["off"] = true;
        }
        differing[std::string(dayKey(std::chrono::weekday{index}))] = std::move(day);
    }
    if (!differing.empty()) {
        json[daysKey] = std::move(differing);
    }
    return json;
}

SleepConfig SleepConfig::load(const std::filesystem::path& path) {
    try {
        const auto bytes = readRegularFile(path);
        if (!bytes) {
            return {};
        }
        // Syntax errors do not throw here but give a discarded value, which is no object, so
        // decode refuses it and the default record results.
        const auto value = Json::parse(*bytes, keepShallow(), /*allow_exceptions=*/false);
        return decode(value).value_or(SleepConfig{});
    } catch (const std::exception&) {
        // Only running out of memory gets here; the file is then as good as unreadable.
        return {};
    }
}

std::optional<Error> SleepConfig::save(const std::filesystem::path& path) const {
    std::string text;
    // dump(2) indents by two spaces and throws type_error for a string that is not valid UTF-8,
    // which becomes an Error before anything is written.
    try {
        // The object keeps its keys sorted, which is the order the file is written in.
        text = encode().dump(2);
    } catch (const Json::type_error&) {
        return Error{"Could not write the configuration: a text in it is not valid UTF-8"};
    }
    text += '\n';
    // A configuration kept elsewhere (a dotfiles folder) and linked into place stays linked.
    return AtomicFile::write(AtomicFile::followLinks(path), text, 0600);
}

} // namespace vesperlock
