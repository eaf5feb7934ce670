#pragma once

#include "core/BedtimeWindow.h"
#include "core/DaySchedule.h"
#include "core/Error.h"
#include "core/Moment.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesperlock {

// The whole user configuration: the bedtime window of every day and of the evenings that differ,
// the grace length, the overlay's message and the digest of the unlock code. A plain value; it
// does not enforce its own validity.
struct SleepConfig {
    std::string start = "23:30";
    std::string end = "08:00";
    std::int64_t graceMinutes = 5;
    std::string message = "Time to sleep";
    std::string passcodeSHA256;
    // The evenings that differ from every day, indexed by std::chrono::weekday's C encoding
    // (Sunday first).
    std::array<DaySchedule, 7> days{};

    DaySchedule& day(std::chrono::weekday weekday) { return days[weekday.c_encoding()]; }
    const DaySchedule& day(std::chrono::weekday weekday) const {
        return days[weekday.c_encoding()];
    }
    // "mon", as the file names a day; "Monday", as the windows and notices name it.
    static std::string_view dayKey(std::chrono::weekday weekday);
    static std::string_view dayName(std::chrono::weekday weekday);

    // The everyday window.
    BedtimeWindow everyday() const { return BedtimeWindow{start, end}; }
    // The window of a weekday's evening: the day's own start and end where set and valid, the
    // everyday ones otherwise; none when the evening is off.
    std::optional<BedtimeWindow> evening(std::chrono::weekday weekday) const;

    // Whether the bedtime holds at a moment, on its local date and time: the window of the
    // evening before still runs (it crossed midnight) or the day's own has begun. False for a
    // moment that has no local time.
    bool contains(Moment moment) const;

    // Where a window starts on the wall clock, and the window.
    struct Start {
        Moment at;
        BedtimeWindow window;
    };
    // The next start after `now`, within a week; none when every evening is off or `now` has no
    // local time. Counted in local minutes from `now`: on a night the clocks change it lands an
    // hour off, as the window follows the local clock and not the elapsed time.
    std::optional<Start> nextStart(Moment now) const;
    // The window in force, as the tray tells it: the one that holds at `now`, or else the next to
    // start within a day; none when the coming night is free.
    std::optional<BedtimeWindow> tonight(Moment now) const;
    // The everyday window, then every evening that differs, Monday first:
    // "23:30–08:00; Saturday 00:30–10:00; Sunday off".
    std::string scheduleText() const;

    // True when the record may be saved: both times and every day's own times parse,
    // graceMinutes >= 1, message not empty.
    bool isValid() const;

    // Lower-case hexadecimal SHA-256 of the code's UTF-8 bytes.
    static std::string hash(std::string_view code);
    // True when a code is set and the typed code's digest equals it (stored digest lower-cased).
    bool accepts(std::string_view code) const;

    // Reads a record key by key, each rejected or missing key keeping its default (a day's
    // rejected start or end follows every day's, a "days" that is no object counts as absent);
    // absent only when the value is not a JSON object.
    static std::optional<SleepConfig> decode(const nlohmann::json& value);
    // The five members, as they are, and "days" with the evenings that differ when any does.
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
