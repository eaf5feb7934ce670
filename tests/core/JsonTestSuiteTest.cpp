#include "core/SleepConfig.h"

#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vesperlock {
namespace {

using test::TemporaryFolder;

// The public JSON conformance corpus: y_ files must parse, n_ must not, i_ are either.
std::vector<std::filesystem::path> corpus() {
    const std::filesystem::path folder(VESPERLOCK_JSON_CORPUS);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(JsonTestSuite, TheCorpusIsThere) {
    // Without it the tests below would pass vacuously.
    EXPECT_GT(corpus().size(), 300u) << "JSON corpus missing: " << VESPERLOCK_JSON_CORPUS;
}

TEST(JsonTestSuite, NoFileOfTheCorpusYieldsAnythingButTheDefaults) {
    // None of the corpus files holds one of the configuration's keys.
    for (const auto& file : corpus()) {
        EXPECT_EQ(SleepConfig::load(file), SleepConfig{}) << file.filename();
    }
}

TEST(JsonTestSuite, AnyValidValueUnderAnotherKeyLeavesTheOthersAlone) {
    TemporaryFolder folder;
    const auto wrapped = folder / "config.json";
    SleepConfig expected;
    expected.message = "Hi";
    int checked = 0;
    for (const auto& file : corpus()) {
        const auto name = file.filename().string();
        const auto contents = TemporaryFolder::read(file);
        TemporaryFolder::write(wrapped, "{\"other\": " + contents + ", \"message\": \"Hi\"}");
        const auto loaded = SleepConfig::load(wrapped);
        if (name.starts_with("y_")) {
            EXPECT_EQ(loaded, expected) << name;
            ++checked;
        } else if (name.starts_with("i_")) {
            EXPECT_TRUE(loaded == expected || loaded == SleepConfig{}) << name;
        }
    }
    EXPECT_GT(checked, 50);
}

} // namespace
} // namespace vesperlock
