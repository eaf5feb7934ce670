// What the once-a-second tick costs in the core: reading the configuration file and deciding.
#include "core/GraceState.h"
#include "core/SleepConfig.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using vesperlock::GraceState;
using vesperlock::SleepConfig;

// A typical file, written once per benchmark into a fresh folder.
class TypicalFile {
public:
    // Each benchmark builds its own TypicalFile before its timed loop, so writing and removing the
    // file are not measured.
    TypicalFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesperlock-bench-XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why the pattern is a mutable string.
        folder_ = ::mkdtemp(pattern.data());
        SleepConfig config;
        config.start = "22:45";
        config.end = "06:30";
        config.graceMinutes = 10;
        config.message = "Time to sleep. The screens will be free again at 06:30.";
        // The passcode is stored hashed, so the file carries the same fields as a configured one.
        config.passcodeSHA256 = SleepConfig::hash("correct horse");
        (void)config.save(path());
    }
    ~TypicalFile() { std::filesystem::remove_all(folder_); }
    std::filesystem::path path() const { return folder_ / "config.json"; }

private:
    std::filesystem::path folder_;
};

// Only the system calls of reading the whole file: the floor under BM_LoadAndDecide's parsing and
// deciding.
void BM_ReadFileBytes(benchmark::State& state) {
    TypicalFile file;
    const auto path = file.path();
    char buffer[4096];
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::string bytes;
        // read returns 0 at end of file, ending the loop, so a file under 4096 bytes costs one
        // read with data and one that returns 0.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadFileBytes);

void BM_LoadAndDecide(benchmark::State& state) {
    TypicalFile file;
    const auto path = file.path();
    const GraceState grace;
    // Both clocks advance one second per iteration, as the once-a-second tick does, so each
    // decision sees a new instant.
    vesperlock::Instant now{vesperlock::Moment(vesperlock::Seconds(1704067200.0)),
                            vesperlock::Elapsed(vesperlock::Seconds(1000.0))};
    for (auto _ : state) {
        const auto config = SleepConfig::load(path);
        benchmark::DoNotOptimize(grace.isBlocking(config, now, false));
        now.wall += vesperlock::Seconds(1);
        now.elapsed += vesperlock::Seconds(1);
    }
}
BENCHMARK(BM_LoadAndDecide);

// A default SleepConfig with no file behind it, which separates the decision's cost from the cost
// of loading.
void BM_IsBlocking(benchmark::State& state) {
    const SleepConfig config;
    const GraceState grace;
    vesperlock::Instant now{vesperlock::Moment(vesperlock::Seconds(1704067200.0)),
                            vesperlock::Elapsed(vesperlock::Seconds(1000.0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(grace.isBlocking(config, now, false));
        now.wall += vesperlock::Seconds(1);
        now.elapsed += vesperlock::Seconds(1);
    }
}
BENCHMARK(BM_IsBlocking);

// The passcode hash on its own, since it is part of the typical file's setup.
void BM_Hash(benchmark::State& state) {
    const std::string code = "correct horse";
    for (auto _ : state) {
        benchmark::DoNotOptimize(SleepConfig::hash(code));
    }
}
BENCHMARK(BM_Hash);

} // namespace

BENCHMARK_MAIN();
