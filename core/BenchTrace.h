#pragma once

#include <string_view>

#ifdef VESPERLOCK_BENCH_TRACE
#include <chrono>
#include <cstdio>
#endif

namespace vesperlock {

// A time-stamped "TRACE <event> <steady-clock ns>" line on standard error, for the latency
// benchmark. Only builds configured with VESPERLOCK_BENCH_TRACE print it; in every other build
// the call is empty.
inline void benchTrace([[maybe_unused]] std::string_view event) {
#ifdef VESPERLOCK_BENCH_TRACE
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "TRACE %.*s %lld\n", static_cast<int>(event.size()), event.data(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
#endif
}

} // namespace vesperlock
