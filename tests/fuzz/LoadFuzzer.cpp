// Whatever a configuration file holds, loading it gives a record that may be saved as it is
// and that survives being written and read again unchanged.
#include "core/SleepConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using vesperlock::SleepConfig;

std::filesystem::path scratchFile() {
    return std::filesystem::temp_directory_path() /
           ("vesperlock-fuzz-" + std::to_string(::getpid()) + ".json");
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "load_fuzzer: %s\n", what);
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = scratchFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const SleepConfig config = SleepConfig::load(file);
    std::filesystem::remove(file);

    // Reading cleans every field, so what it gives is always a valid record.
    if (!config.isValid()) {
        fail("a loaded record is not valid");
    }
    const auto reread = SleepConfig::decode(nlohmann::json::parse(config.encode().dump(2)));
    if (!reread || !(*reread == config)) {
        fail("a loaded record changed when written and read again");
    }
    return 0;
}
