#pragma once

#include "platform/Console.h"
#include "platform/fake/Journal.h"

#include <string>
#include <vector>

namespace vesperlock::platform::fake {

// Keeps standard output and standard error lines apart, each in the order written.
class FakeConsole final : public Console {
public:
    explicit FakeConsole(Journal& journal) : journal_(journal) {}

    void writeOutputLine(std::string_view line) override;
    void writeErrorLine(std::string_view line) override;

    const std::vector<std::string>& outputLines() const { return output_; }
    const std::vector<std::string>& errorLines() const { return error_; }
    void clear();

private:
    Journal& journal_;
    std::vector<std::string> output_;
    std::vector<std::string> error_;
};

} // namespace vesperlock::platform::fake
