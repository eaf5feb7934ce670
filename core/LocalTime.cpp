#include "core/LocalTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace vesperlock {

std::optional<LocalTime> LocalTime::at(Moment moment) {
    const double sinceEpoch = moment.time_since_epoch().count();
    // time_t is 64-bit here; the bounds keep the conversion defined.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(sinceEpoch) || sinceEpoch < -limit || sinceEpoch > limit) {
        return std::nullopt;
    }
    // Floor so that a fraction before the epoch still belongs to the earlier second.
    const auto seconds = static_cast<std::time_t>(std::floor(sinceEpoch));
    // localtime_r alone may keep a zone read earlier; tzset picks up a changed TZ.
    tzset();
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) {
        return std::nullopt;
    }
    return LocalTime{parts.tm_hour, parts.tm_min,
                     std::chrono::weekday(static_cast<unsigned>(parts.tm_wday))};
}

std::string LocalTime::text() const {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

} // namespace vesperlock
