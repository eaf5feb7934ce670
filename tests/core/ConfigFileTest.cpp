/*
 * Tests how SleepConfig reads and writes its JSON file. It covers what load accepts key by key and
 * day by day, and its fallbacks for broken, oversized or non-regular files. It also covers decode
 * on non-objects and the exact layout save writes. The fixture keeps one file in a temporary
 * folder, and loadText writes text there and loads it back. Expected records are built by applying
 * a LoadCase change to the default record. A null change therefore means everything fell back to
 * the defaults.
 */
#include "core/SleepConfig.h"

#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vesperlock {
namespace {

using test::TemporaryFolder;
using namespace std::string_literals;

class ConfigFileTest : public ::testing::Test {
protected:
    SleepConfig loadText(std::string_view text) {
        TemporaryFolder::write(file, text);
        return SleepConfig::load(file);
    }

    TemporaryFolder folder;
    // Declared after folder because members are built in declaration order, and this path needs
    // folder already made.
    std::filesystem::path file = folder / "config.json";
};

struct LoadCase {
    std::string text;
    std::function<void(SleepConfig&)> expected; // applied to the default record
};

SleepConfig expectedFrom(const std::function<void(SleepConfig&)>& change) {
    SleepConfig config;
    // A null change leaves the default record, which is how cases say every key fell back.
    if (change) {
        change(config);
    }
    return config;
}

TEST_F(ConfigFileTest, BrokenFilesLoadAsTheDefaultRecord) {
    // None of these is one well-formed JSON object. They include truncated text, a trailing comma,
    // two values, invalid UTF-8, a UTF-16 byte order mark, an array and a comment. Each gives the
    // whole default record, not a partly loaded one; "{}" is the plain case.
    const std::vector<std::string> texts = {
        "",
        "[]",
        "null",
        "\"start\"",
        "42",
        "{}",
        "{\"message\": \"Good ni",
        "{\"message\": \"Hello\",}",
        "{\"message\": \"Hello\"} {}",
        "{\"message\": \"\xFF\xFE\"}",
        "{\"message\": \"Hello\", \"end\": \"\xC3\x28\"}",
        "\xFF\xFE{\0\"\0}\0"s,
        "[{\"message\": \"Hello\"}]",
        // a number beyond double range is refused by the JSON reader as a whole
        "{\"message\": \"Hello\", \"graceMinutes\": 1e999}",
        "{\"message\": \"Hello\" /* comment */}",
    };
    for (const auto& text : texts) {
        EXPECT_EQ(loadText(text), SleepConfig{}) << text;
    }
}

TEST_F(ConfigFileTest, EachKeyIsAcceptedOrFallsBackOnItsOwn) {
    // A refused value resets only its own key, and other keys of the same object still load. Times
    // need no zero padding, but 24:00 is refused. graceMinutes must be a whole positive number
    // within int64, even when written 7.0 or 1e2. message must be a non-empty string. The digest
    // is lower-cased without being checked as hex. Key names must match case exactly.
    const std::vector<LoadCase> cases = {
        {R"({"start": "24:00", "end": "06:30"})", [](SleepConfig& c) { c.end = "06:30"; }},
        {R"({"start": "7:5"})", [](SleepConfig& c) { c.start = "7:5"; }},
        {R"({"start": 2330, "end": null})", nullptr},
        {R"({"Start": "22:00", "END": "06:00"})", nullptr},
        {R"({"graceMinutes": 120})", [](SleepConfig& c) { c.graceMinutes = 120; }},
        {R"({"graceMinutes": 9223372036854775807})",
         [](SleepConfig& c) { c.graceMinutes = std::numeric_limits<std::int64_t>::max(); }},
        {R"({"graceMinutes": 7.0})", [](SleepConfig& c) { c.graceMinutes = 7; }},
        {R"({"graceMinutes": 1e2})", [](SleepConfig& c) { c.graceMinutes = 100; }},
        {R"({"graceMinutes": 0})", nullptr},
        {R"({"graceMinutes": -1})", nullptr},
        {R"({"graceMinutes": 2.5})", nullptr},
        {R"({"graceMinutes": "10"})", nullptr},
        {R"({"graceMinutes": true})", nullptr},
        {R"({"graceMinutes": 9223372036854775808})", nullptr},
        {R"({"graceMinutes": 18446744073709551616})", nullptr},
        {R"({"graceMinutes": 1e30})", nullptr},
        {R"({"graceMinutes": [10]})", nullptr},
        {R"({"message": ""})", nullptr},
        {R"({"message": "   "})", [](SleepConfig& c) { c.message = "   "; }},
        {R"({"message": "Bonne nuit \u00e9 \ud83c\udf19"})",
         [](SleepConfig& c) { c.message = "Bonne nuit \xC3\xA9 \xF0\x9F\x8C\x99"; }},
        {R"({"message": {"text": "Hi"}})", nullptr},
        {R"({"passcodeSHA256": "ABCDEF0123Xyz"})",
         [](SleepConfig& c) { c.passcodeSHA256 = "abcdef0123xyz"; }},
        {R"({"passcodeSHA256": 1234})", nullptr},
        {R"({"start": 5, "end": "06:00", "graceMinutes": "x", "message": "Hi", "extra": 1})",
         [](SleepConfig& c) {
             // start 5 and graceMinutes "x" fall back while end and message load, and "extra" is
             // ignored.
             c.end = "06:00";
             c.message = "Hi";
         }},
        // member order does not matter; nested values under other keys are skipped
        {R"({"other": {"start": "01:00", "a": [[[{}]]]}, "message": "Hi", "start": "22:15"})",
         [](SleepConfig& c) {
             c.message = "Hi";
             c.start = "22:15";
         }},
        {"\xEF\xBB\xBF{\"message\": \"Hi\"}", [](SleepConfig& c) { c.message = "Hi"; }},
        {"\n\t {\r\n\"message\"\n:\n\"Hi\"\n}\n\n", [](SleepConfig& c) { c.message = "Hi"; }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadText(c.text), expectedFrom(c.expected)) << c.text;
    }
}

TEST_F(ConfigFileTest, EachDayKeyIsAcceptedOrFallsBackOnItsOwn) {
    using std::chrono::Friday;
    using std::chrono::Monday;
    using std::chrono::Saturday;
    using std::chrono::Sunday;
    // Inside "days" each key falls back on its own to every day's value. Only exact three-letter
    // lower-case day names count, and off needs a real boolean.
    const std::vector<LoadCase> cases = {
        {R"({"days": {"sat": {"start": "00:30", "end": "10:00"}, "sun": {"off": true}}})",
         [](SleepConfig& c) {
             c.day(Saturday) = {"00:30", "10:00", false};
             c.day(Sunday).off = true;
         }},
        {R"({"days": {"mon": {"start": "7:5"}, "fri": {"end": "+06:-0", "off": false}}})",
         [](SleepConfig& c) {
             // "+06:-0" is taken as a time here, as it is at the top level.
             c.day(Monday).start = "7:5";
             c.day(Friday).end = "+06:-0";
         }},
        // each rejected key of a day follows every day's, the others stay
        {R"({"days": {"sat": {"start": "24:00", "end": "10:00", "off": "true"}}})",
         [](SleepConfig& c) { c.day(Saturday).end = "10:00"; }},
        {R"({"days": {"sat": {"start": 30, "end": null, "off": 1}, "sun": {"off": [true]}}})",
         nullptr},
        {R"({"days": {"sat": {"start": "", "end": "10:00 "}, "sun": {"Off": true}}})", nullptr},
        // a day that is no object is as every day; so is a "days" that is no object
        {R"({"days": {"sat": "off", "sun": true, "mon": ["00:30"], "fri": null}})", nullptr},
        {R"({"days": [{"sat": {"off": true}}], "message": "Hi"})",
         [](SleepConfig& c) { c.message = "Hi"; }},
        {R"({"days": "sat", "start": "22:00"})", [](SleepConfig& c) { c.start = "22:00"; }},
        {R"({"days": null})", nullptr},
        // other keys are ignored; a day named twice counts as JSON does, the last one
        {R"({"days": {"saturday": {"off": true}, "Sat": {"off": true}, "sat ": {"off": true},
                      "weekend": {"off": true}}})",
         nullptr},
        {R"({"days": {"sun": {"off": true}, "sun": {"start": "01:00"}}})",
         [](SleepConfig& c) { c.day(Sunday).start = "01:00"; }},
        {R"({"Days": {"sun": {"off": true}}, "DAYS": {"sun": {"off": true}}})", nullptr},
        // deeper values are skipped, the rest of the day stays
        {R"({"days": {"sat": {"start": "00:30", "extra": {"a": [[[{}]]]}}}})",
         [](SleepConfig& c) { c.day(Saturday).start = "00:30"; }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadText(c.text), expectedFrom(c.expected)) << c.text;
    }
}

TEST_F(ConfigFileTest, DeepNestingNeitherCrashesNorSpoilsTheOtherKeys) {
    // Deep enough that a reader recursing once per level could run out of stack. The whole deep
    // text is refused, yet keys beside a deep value under another key still load.
    const int depth = 200000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(loadText(nested), SleepConfig{});
    EXPECT_EQ(loadText(std::string(depth, '[')), SleepConfig{});

    SleepConfig expected;
    expected.message = "Hi";
    EXPECT_EQ(loadText("{\"deep\": " + nested + ", \"message\": \"Hi\"}"), expected);
    // A deep value under message is refused like any non-string, so message falls back.
    EXPECT_EQ(loadText("{\"message\": " + nested + "}"), SleepConfig{});

    // Within the days too: a day's time nested deep is skipped, its other keys are read.
    expected = SleepConfig{};
    expected.day(std::chrono::Sunday).off = true;
    EXPECT_EQ(loadText("{\"days\": {\"sun\": {\"start\": " + nested + ", \"off\": true}}}"),
              expected);
    // A deep day counts as a day that is no object, and the Sunday entry after it still loads.
    EXPECT_EQ(loadText("{\"days\": {\"mon\": " + nested + ", \"sun\": {\"off\": true}}}"),
              expected);
    EXPECT_EQ(loadText("{\"days\": " + nested + "}"), SleepConfig{});
}

TEST_F(ConfigFileTest, AFileOverTheSizeLimitIsNotReadAtAll) {
    const std::string head = R"({"start": "21:00", "message": ")";
    const std::string tail = "\"}";
    // Pads the message so the whole text is exactly size bytes, which the file_size check below
    // confirms.
    const auto ofSize = [&](std::uintmax_t size) {
        return head + std::string(size - head.size() - tail.size(), 'z') + tail;
    };
    struct Case {
        std::uintmax_t size;
        bool read;
    };
    // maximumFileSize is the largest size read. One byte more and load skips the file, so start
    // stays 23:30 and message keeps its 13-character default.
    const Case cases[] = {
        {4096, true},
        {SleepConfig::maximumFileSize, true},
        {SleepConfig::maximumFileSize + 1, false},
        {50 * SleepConfig::maximumFileSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const SleepConfig loaded = loadText(ofSize(c.size));
        ASSERT_EQ(std::filesystem::file_size(file), c.size);
        EXPECT_EQ(loaded.start, c.read ? "21:00" : "23:30");
        EXPECT_EQ(loaded.message.size(), c.read ? c.size - head.size() - tail.size() : 13u);
    }
}

TEST_F(ConfigFileTest, WhatIsNotARegularFileLoadsAsTheDefaultRecord) {
    EXPECT_EQ(SleepConfig::load(folder / "missing.json"), SleepConfig{});
    EXPECT_EQ(SleepConfig::load(folder.path()), SleepConfig{});
    EXPECT_EQ(SleepConfig::load(""), SleepConfig{});
    // A FIFO with no writer would block a plain open forever.
    const auto fifo = folder / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SleepConfig::load(fifo), SleepConfig{});
    // /dev/zero is a device with endless contents, refused like the folder and the FIFO.
    EXPECT_EQ(SleepConfig::load("/dev/zero"), SleepConfig{});
}

TEST_F(ConfigFileTest, DecodeFailsOnlyForANonObject) {
    using Json = nlohmann::json;
    for (const Json& value : {Json(nullptr), Json(true), Json(5), Json("x"), Json::array()}) {
        EXPECT_FALSE(SleepConfig::decode(value)) << value.dump();
    }
    EXPECT_EQ(SleepConfig::decode(Json::object()), SleepConfig{});
}

TEST_F(ConfigFileTest, SaveWritesTheFiveKeysSortedAndPrettyPrinted) {
    // The default record writes no "days" member, so exactly five keys appear, with two-space
    // indent and a final newline.
    ASSERT_EQ(SleepConfig{}.save(file), std::nullopt);
    EXPECT_EQ(TemporaryFolder::read(file), "{\n"
                                           "  \"end\": \"08:00\",\n"
                                           "  \"graceMinutes\": 5,\n"
                                           "  \"message\": \"Time to sleep\",\n"
                                           "  \"passcodeSHA256\": \"\",\n"
                                           "  \"start\": \"23:30\"\n"
                                           "}\n");
}

TEST_F(ConfigFileTest, AFileInTheLayoutSaveWritesComesBackByteForByte) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text is what save writes for the record it loads into, so saving it again must give the
    // same bytes.
    const Case cases[] = {
        // As every earlier version wrote it: no "days" appears.
        {"without days", "{\n"
                         "  \"end\": \"07:00\",\n"
                         "  \"graceMinutes\": 10,\n"
                         "  \"message\": \"Go to bed.\",\n"
                         "  \"passcodeSHA256\": \"46cac6a94d21216c0165e72e4f319c64c0157db68707a3ecb"
                         "60b61689bb0138c\",\n"
                         "  \"start\": \"22:30\"\n"
                         "}\n"},
        {"with days", "{\n"
                      "  \"days\": {\n"
                      "    \"fri\": {\n"
                      "      \"end\": \"09:00\",\n"
                      "      \"start\": \"00:30\"\n"
                      "    },\n"
                      "    \"sun\": {\n"
                      "      \"off\": true\n"
                      "    },\n"
                      "    \"wed\": {\n"
                      "      \"end\": \"6:5\",\n"
                      "      \"off\": true,\n"
                      "      \"start\": \"21:00\"\n"
                      "    }\n"
                      "  },\n"
                      "  \"end\": \"08:00\",\n"
                      "  \"graceMinutes\": 5,\n"
                      "  \"message\": \"Time to sleep\",\n"
                      "  \"passcodeSHA256\": \"\",\n"
                      "  \"start\": \"23:30\"\n"
                      "}\n"},
    };
    // In the Wednesday entry all three keys are written, while Friday and Sunday carry only the
    // keys they set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SleepConfig loaded = loadText(c.text);
        ASSERT_EQ(loaded.save(file), std::nullopt);
        EXPECT_EQ(TemporaryFolder::read(file), c.text);
        EXPECT_EQ(SleepConfig::load(file), loaded);
    }
}

TEST_F(ConfigFileTest, DaysAreWrittenOnlyForTheEveningsThatDiffer) {
    using std::chrono::Monday;
    using std::chrono::Saturday;
    struct Case {
        const char* what;
        std::function<void(SleepConfig&)> change;
        // The "days" member written, or null for none.
        nlohmann::json days;
    };
    // off is written only when true, so an explicit false writes nothing. A day's own time is
    // written once set, even Monday's 23:30, which equals the everyday start.
    const Case cases[] = {
        {"no day differs", nullptr, nullptr},
        {"an imported day that is on and follows every day",
         [](SleepConfig& c) { c.day(Monday).off = false; }, nullptr},
        {"one evening off",
         [](SleepConfig& c) { c.day(Saturday).off = true; },
         {{"sat", {{"off", true}}}}},
        {"own times, one of them the everyday one",
         [](SleepConfig& c) {
             c.day(Monday).start = "23:30";
             c.day(Saturday).end = "10:00";
         },
         {{"mon", {{"start", "23:30"}}}, {"sat", {{"end", "10:00"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SleepConfig config = expectedFrom(c.change);
        ASSERT_EQ(config.save(file), std::nullopt);
        const auto written = nlohmann::json::parse(TemporaryFolder::read(file));
        EXPECT_EQ(written.contains("days"), !c.days.is_null());
        EXPECT_EQ(written.value("days", nlohmann::json()), c.days);
        // Five top-level keys, six when "days" is written.
        EXPECT_EQ(written.size(), c.days.is_null() ? 5u : 6u);
        EXPECT_EQ(SleepConfig::load(file), config);
    }
}

TEST_F(ConfigFileTest, SavedRecordsComeBackWithTheReadingRulesApplied) {
    // Values load accepts at their edges: unpadded times, the largest int64 grace, and a message
    // needing JSON escapes and multibyte UTF-8.
    SleepConfig valid;
    valid.start = "7:5";
    valid.end = "+06:-0";
    valid.graceMinutes = std::numeric_limits<std::int64_t>::max();
    valid.message = "Line \"one\"\nline\ttwo \\ / \xE2\x98\xBE";
    valid.passcodeSHA256 = SleepConfig::hash("1234");

    // Every key here is refused on reading except the digest, which comes back lower-cased; the
    // rest return as defaults.
    SleepConfig invalid;
    invalid.start = "24:00";
    invalid.end = "";
    invalid.graceMinutes = 0;
    invalid.message = "";
    invalid.passcodeSHA256 = "ABC";
    SleepConfig invalidReread;
    invalidReread.passcodeSHA256 = "abc";

    const std::vector<std::pair<SleepConfig, SleepConfig>> cases = {
        {valid, valid}, {invalid, invalidReread}, {SleepConfig{}, SleepConfig{}}};
    for (const auto& [saved, reread] : cases) {
        ASSERT_EQ(saved.save(file), std::nullopt);
        EXPECT_EQ(SleepConfig::load(file), reread) << saved.encode().dump();
    }
}

TEST_F(ConfigFileTest, ExtraMembersAreGoneAfterTheNextSave) {
    // The unknown key and the wrongly cased passcodeSHA256 are dropped on load, so save writes
    // only the five known keys.
    const auto loaded = loadText(R"({"message": "Hi", "theme": "dark", "PASSCODESHA256": "x"})");
    ASSERT_EQ(loaded.save(file), std::nullopt);
    const auto written = nlohmann::json::parse(TemporaryFolder::read(file));
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"end", "graceMinutes", "message", "passcodeSHA256",
                                              "start"}));
    EXPECT_EQ(written["message"], "Hi");
}

TEST_F(ConfigFileTest, SaveCreatesMissingFoldersAndReplacesTheFileWhole) {
    const auto nested = folder / "a" / "b" / "Vesperlock" / "config.json";
    SleepConfig config;
    // A 5000-byte message followed by a short one checks that the second save replaces the file.
    // Writing over its start would leave the old tail and fail the size check.
    config.message = std::string(5000, 'x');
    ASSERT_EQ(config.save(nested), std::nullopt);
    config.message = "short";
    ASSERT_EQ(config.save(nested), std::nullopt);
    EXPECT_EQ(SleepConfig::load(nested), config);
    EXPECT_LT(std::filesystem::file_size(nested), 200u);

    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    for (const auto& created : {folder / "a", folder / "a" / "b", nested.parent_path()}) {
        ASSERT_EQ(::stat(created.c_str(), &info), 0);
        // 07077 covers the special, group and other bits, so each created folder must grant
        // nothing beyond its owner.
        EXPECT_EQ(info.st_mode & 07077, 0u) << created; // owner only
    }
    // Only the file itself is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(nested.parent_path()), {}), 1);
}

TEST_F(ConfigFileTest, AFailedSaveReportsWhyAndChangesNothing) {
    SleepConfig config;
    config.message = "New";
    // A file where a folder must be.
    TemporaryFolder::write(folder / "blocker", "keep");
    // Creating blocker/sub fails because blocker is a file; the error must name it, and the file
    // stays as it was.
    const auto underFile = folder / "blocker" / "sub" / "config.json";
    const auto error = config.save(underFile);
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find("blocker"), std::string::npos) << error->description;
    EXPECT_EQ(TemporaryFolder::read(folder / "blocker"), "keep");

    // A folder where the file must be.
    std::filesystem::create_directory(file);
    TemporaryFolder::write(file / "inside", "keep");
    const auto second = config.save(file);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->description.empty());
    EXPECT_EQ(TemporaryFolder::read(file / "inside"), "keep");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST_F(ConfigFileTest, ARecordThatCannotBeEncodedIsReportedAndNotWritten) {
    ASSERT_EQ(SleepConfig{}.save(file), std::nullopt);
    const auto before = TemporaryFolder::read(file);
    SleepConfig config;
    // "\xFF" never occurs in valid UTF-8, so encoding fails and save must report it before
    // touching the old file.
    config.message = "broken \xFF text";
    const auto error = config.save(file);
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find("UTF-8"), std::string::npos) << error->description;
    EXPECT_EQ(TemporaryFolder::read(file), before);
}

} // namespace
} // namespace vesperlock
