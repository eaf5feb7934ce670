#pragma once

#include "core/Error.h"
#include "core/Moment.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesperlock {

// The whole user configuration: the bedtime window, the grace length, the overlay's message and
// the digest of the unlock code. A plain value; it does not enforce its own validity.
struct SleepConfig {
    std::string start = "23:30";
    std::string end = "08:00";
    std::int64_t graceMinutes = 5;
    std::string message = "Time to sleep";
    std::string passcodeSHA256;

    // Minute of the day (0 to 1439) of a time written "H:m"; absent when the text is no time.
    static std::optional<std::chrono::minutes> minutes(std::string_view text);
    // The window's bounds as minutes of the day; a time that does not parse falls back to the
    // default bound for its side.
    std::chrono::minutes startMinute() const;
    std::chrono::minutes endMinute() const;

    // Whether a minute of the day lies in the half-open window [start, end), which crosses
    // midnight when end is earlier than start.
    bool contains(std::chrono::minutes minuteOfDay) const;
    // The same test for the local hour and minute of a moment; false for a moment that has no
    // local time.
    bool contains(Moment moment) const;
    // "23:30–08:00", as the tray shows the window.
    std::string windowText() const;

    // True when the record may be saved: both times parse, graceMinutes >= 1, message not empty.
    bool isValid() const;

    // Lower-case hexadecimal SHA-256 of the code's UTF-8 bytes.
    static std::string hash(std::string_view code);
    // True when a code is set and the typed code's digest equals it (stored digest lower-cased).
    bool accepts(std::string_view code) const;

    // Reads a record key by key, each rejected or missing key keeping its default; absent only
    // when the value is not a JSON object.
    static std::optional<SleepConfig> decode(const nlohmann::json& value);
    // The five members, as they are.
    nlohmann::json encode() const;

    // A larger file is not read at all: it counts as unreadable.
    static constexpr std::uintmax_t maximumFileSize = 1024 * 1024;

    // Never fails: anything unreadable or not a JSON object gives the default record.
    static SleepConfig load(const std::filesystem::path& path);
    // Writes the record pretty-printed with sorted keys, atomically; nullopt on success.
    std::optional<Error> save(const std::filesystem::path& path) const;

    friend bool operator==(const SleepConfig&, const SleepConfig&) = default;
};

} // namespace vesperlock
