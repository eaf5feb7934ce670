#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vesperlock::test {

// Standard output and error go to files while this lives, so a test reads the lines the code
// really wrote. Everything captured is passed on to the real outputs at the end, so the test's
// own messages are not lost.
class CapturedOutput {
public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::vector<std::string> outputLines() const { return lines(output_); }
    std::vector<std::string> errorLines() const { return lines(error_); }
    // Each output line shortened to its tag: "OVERLAY screen=0", "OVERLAY hidden", "UNLOCK ...".
    std::vector<std::string> outputTags() const;
    // How many output lines begin with `prefix`.
    std::size_t count(const std::string& prefix) const;

private:
    struct Stream {
        int fd = -1;
        int saved = -1;
        std::FILE* file = nullptr;
    };
    static void capture(Stream& stream, int fd);
    static void restore(Stream& stream);
    static std::string text(const Stream& stream);
    static std::vector<std::string> lines(const Stream& stream);

    Stream output_;
    Stream error_;
};

} // namespace vesperlock::test
