#include "core/GraceState.h"

namespace vesperlock {

bool GraceState::unlock(std::string_view code, const SleepConfig& config, Moment now) {
    if (!config.accepts(code)) {
        return false;
    }
    until = now + static_cast<double>(config.graceMinutes) * 60.0;
    return true;
}

bool GraceState::isBlocking(const SleepConfig& config, Moment now, bool preview) const {
    if (now < until) {
        return false;
    }
    return preview || config.contains(now);
}

} // namespace vesperlock
