/*
 * Checks CommandLine::information, which returns the text to print for --help, -h or --version,
 * and no value when the program should run. The first argument is passed over as the program's
 * name, so a lone "--help" or an empty list both run.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace vesperlock::test {
namespace {

TEST(CommandLineTest, HelpAndVersionAreAnsweredAndEverythingElseRuns) {
    struct Case {
        std::vector<std::string> arguments;
        const char* starts; // the text printed, or nullptr when the program runs
    };
    const Case cases[] = {
        {{"vesperlock", "--help"}, "Usage: vesperlock [--verify]\n"},
        {{"vesperlock", "-h"}, "Usage: vesperlock [--verify]\n"},
        {{"vesperlock", "--verify", "--help"}, "Usage: vesperlock [--verify]\n"},
        {{"vesperlock", "--version"}, "vesperlock 0."},
        {{"vesperlock"}, nullptr},
        {{"vesperlock", "--verify"}, nullptr},
        // The program's own name is no argument.
        {{"--help"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        const auto text = CommandLine::information(c.arguments);
        if (c.starts == nullptr) {
            // The streamed *text is evaluated only when the expectation fails, that is when text
            // holds a value, so it never reads an empty optional.
            EXPECT_FALSE(text) << *text;
        } else {
            ASSERT_TRUE(text);
            EXPECT_TRUE(text->starts_with(c.starts)) << *text;
            EXPECT_TRUE(text->ends_with("\n"));
        }
    }
}

} // namespace
} // namespace vesperlock::test
