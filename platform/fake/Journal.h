#pragma once

#include <charconv>
#include <string>
#include <vector>

namespace vesperlock::platform::fake {

// One ordered record of the notable effects across the whole fake desktop (windows made and
// ordered, console lines, activation, termination, first responders), so a test can check the
// order of effects that touch different objects.
class Journal {
public:
    void add(std::string entry) { entries_.push_back(std::move(entry)); }
    const std::vector<std::string>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    // A double in its shortest exact form, for readable entries and call logs.
    static std::string number(double value) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

private:
    std::vector<std::string> entries_;
};

} // namespace vesperlock::platform::fake
