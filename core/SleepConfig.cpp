#include "core/SleepConfig.h"

#include "core/AtomicFile.h"
#include "core/LocalTime.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vesperlock {

namespace {

using Json = nlohmann::json;

constexpr std::chrono::minutes defaultStartMinute{23 * 60 + 30};
constexpr std::chrono::minutes defaultEndMinute{8 * 60};

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional single sign, then one or more ASCII digits, within the signed 64-bit range.
std::optional<std::int64_t> integer(std::string_view piece) {
    std::string_view digits = piece;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        return std::nullopt;
    }
    // from_chars takes a leading minus but not a plus.
    const char* first = piece.front() == '-' ? piece.data() : digits.data();
    const char* last = piece.data() + piece.size();
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || stop != last) {
        return std::nullopt;
    }
    return value;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// A whole number in the signed 64-bit range, whether written as an integer or as 5.0 or 1e2.
std::optional<std::int64_t> wholeNumber(const Json& value) {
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

const std::string* stringMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return nullptr;
    }
    return found->get_ptr<const std::string*>();
}

// Only regular files are read: a FIFO would block the caller and a device may never end.
std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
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

// Nothing below a top-level member is ever looked at, so it is checked for syntax but not kept:
// deeply nested input then costs no memory.
bool keepShallow(int depth, Json::parse_event_t event, Json&) {
    const bool opensContainer =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    return !(opensContainer && depth >= 1);
}

} // namespace

std::optional<std::chrono::minutes> SleepConfig::minutes(std::string_view text) {
    std::string_view pieces[2];
    std::size_t count = 0;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t colon = std::min(text.find(':', begin), text.size());
        if (colon > begin) {
            if (count == 2) {
                return std::nullopt;
            }
            pieces[count++] = text.substr(begin, colon - begin);
        }
        begin = colon + 1;
    }
    if (count != 2) {
        return std::nullopt;
    }
    const auto hour = integer(pieces[0]);
    if (!hour) {
        return std::nullopt;
    }
    const auto minute = integer(pieces[1]);
    if (!minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
        return std::nullopt;
    }
    return std::chrono::minutes(*hour * 60 + *minute);
}

std::chrono::minutes SleepConfig::startMinute() const {
    return minutes(start).value_or(defaultStartMinute);
}

std::chrono::minutes SleepConfig::endMinute() const {
    return minutes(end).value_or(defaultEndMinute);
}

bool SleepConfig::contains(std::chrono::minutes minuteOfDay) const {
    const std::chrono::minutes first = startMinute();
    const std::chrono::minutes last = endMinute();
    if (last >= first) {
        return first <= minuteOfDay && minuteOfDay < last;
    }
    return minuteOfDay >= first || minuteOfDay < last;
}

bool SleepConfig::contains(Moment moment) const {
    const auto local = LocalTime::at(moment);
    return local && contains(local->minuteOfDay());
}

std::string SleepConfig::windowText() const {
    return start + "\u2013" + end;
}

bool SleepConfig::isValid() const {
    return minutes(start) && minutes(end) && graceMinutes >= 1 && !message.empty();
}

std::string SleepConfig::hash(std::string_view code) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(code.data(), code.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += hexDigits[digest[i] >> 4];
        text += hexDigits[digest[i] & 0x0f];
    }
    return text;
}

bool SleepConfig::accepts(std::string_view code) const {
    if (passcodeSHA256.empty()) {
        return false;
    }
    return hash(code) == lowercased(passcodeSHA256);
}

std::optional<SleepConfig> SleepConfig::decode(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    SleepConfig config;
    if (const auto* text = stringMember(value, "start"); text && minutes(*text)) {
        config.start = *text;
    }
    if (const auto* text = stringMember(value, "end"); text && minutes(*text)) {
        config.end = *text;
    }
    if (const auto found = value.find("graceMinutes"); found != value.end()) {
        if (const auto number = wholeNumber(*found); number && *number >= 1) {
            config.graceMinutes = *number;
        }
    }
    if (const auto* text = stringMember(value, "message"); text && !text->empty()) {
        config.message = *text;
    }
    if (const auto* text = stringMember(value, "passcodeSHA256")) {
        config.passcodeSHA256 = lowercased(*text);
    }
    return config;
}

nlohmann::json SleepConfig::encode() const {
    return Json{{"start", start},
                {"end", end},
                {"graceMinutes", graceMinutes},
                {"message", message},
                {"passcodeSHA256", passcodeSHA256}};
}

SleepConfig SleepConfig::load(const std::filesystem::path& path) {
    try {
        const auto bytes = readRegularFile(path);
        if (!bytes) {
            return {};
        }
        const auto value = Json::parse(*bytes, keepShallow, /*allow_exceptions=*/false);
        return decode(value).value_or(SleepConfig{});
    } catch (const std::exception&) {
        // Only running out of memory gets here; the file is then as good as unreadable.
        return {};
    }
}

std::optional<Error> SleepConfig::save(const std::filesystem::path& path) const {
    std::string text;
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
