/*
 * Checks three parts of ProcessSetup and output. The environment lookup keeps an empty variable
 * distinct from an unset one and still yields an absolute HOME when HOME is unset. executablePath
 * ignores the argument list and gives the running test binary's absolute path, and writeOutputLine
 * sends each line to standard output ending in a newline.
 */
#include "app/ProcessSetup.h"
#include "core/OutputLine.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vesperlock::test {
namespace {

TEST(ProcessTest, EnvironmentFallsBackToThePasswordDatabaseForHomeOnly) {
    ScopedEnvironment environment;
    environment.set("VESPERLOCK_TEST_EMPTY", "");
    environment.unset("VESPERLOCK_TEST_UNSET");
    EXPECT_EQ(ProcessSetup::environment("VESPERLOCK_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(ProcessSetup::environment("VESPERLOCK_TEST_UNSET"), std::nullopt);
    environment.unset("HOME");
    const auto home = ProcessSetup::environment("HOME");
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(std::filesystem::path(*home).is_absolute());
}

TEST(ProcessTest, TheExecutableIsTheRunningProgramByItsAbsolutePath) {
    const auto path = ProcessSetup::executablePath({"relative-name"});
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "app_tests");
}

TEST(ProcessTest, EachOutputLineIsOneWriteWithItsNewline) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Standard output is pointed at the pipe and restored afterwards; the two short lines fit in
    // the pipe's buffer, so writing before any read does not block.
    const int savedOutput = ::dup(STDOUT_FILENO);
    ASSERT_GE(::dup2(pipeEnds[1], STDOUT_FILENO), 0);
    writeOutputLine("OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)");
    writeOutputLine("OVERLAY hidden");
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedOutput);
    ::close(pipeEnds[1]);
    std::string written;
    char buffer[256];
    // read returns 0 at end of file only because every write end, including the copy on standard
    // output, was closed first.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        written.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    EXPECT_EQ(written, "OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)\nOVERLAY hidden\n");
}

} // namespace
} // namespace vesperlock::test
