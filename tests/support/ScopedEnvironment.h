/*
 * Records each variable's value before its first change, then on destruction puts every recorded
 * variable back and re-reads the time zone. A variable that had no value is unset again rather
 * than set to an empty string. Copying is deleted, so exactly one object restores what it changed.
 */
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesperlock::test {

// Sets or unsets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
        ::tzset();
    }

    // Sets `name` to `value`, or unsets it for none.
    void set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name records a value, so changing it twice still restores the
        // value from before the test: with FOO=a, set FOO=b and then FOO=c, FOO is a again after
        // destruction.
        remember(name);
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
        // tzset makes the C time functions read the new TZ at once rather than keep the zone they
        // saw before.
        if (name == "TZ") {
            ::tzset();
        }
    }
    void unset(const std::string& name) { set(name, std::nullopt); }

private:
    void remember(const std::string& name) {
        for (const auto& entry : saved_) {
            if (entry.first == name) {
                return;
            }
        }
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace vesperlock::test
