#include "app/SingleInstance.h"

#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace vesperlock::test {
namespace {

// Something listening on the instance's socket that answers a request its own way, or never.
class Listener {
public:
    Listener(const std::filesystem::path& path, std::optional<std::string> answer)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        thread_ = std::thread([this, answer] {
            const int peer = ::accept(fd_, nullptr, nullptr);
            if (peer < 0) {
                return;
            }
            char request[64];
            [[maybe_unused]] const auto read = ::read(peer, request, sizeof request);
            if (answer) {
                [[maybe_unused]] const auto written = ::write(peer, answer->data(), answer->size());
            }
            // Held open until the test ends: a stuck peer never hangs up either.
            while (!done_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(peer);
        });
    }
    ~Listener() {
        done_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

private:
    int fd_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(SingleInstanceTest, OnlyAnInstanceThatAnswersIsHandedTheStart) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        SingleInstance::Claim claim;
    };
    const Case cases[] = {
        {"a running instance", "ok\n", SingleInstance::Claim::HandedOver},
        {"a stopped or stuck process", std::nullopt, SingleInstance::Claim::Primary},
        {"something else", "HTTP/1.1 400 Bad Request\r\n", SingleInstance::Claim::Primary},
        {"half an answer", "o", SingleInstance::Claim::Primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const auto path = folder / "instance.socket";
        Listener listener(path, c.answer);
        SingleInstance instance(path);
        EXPECT_EQ(instance.claim([] {}), c.claim);
    }
}

TEST(SingleInstanceTest, TheRuntimeFolderIsUsedOnlyWhenItIsPrivateToTheUser) {
    TemporaryFolder folder;
    const auto runtime = folder / "run";
    std::filesystem::create_directory(runtime);
    struct Case {
        std::filesystem::perms mode;
        bool used;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {perms::owner_all, true},
        {perms::owner_all | perms::group_read | perms::group_exec, true},
        {perms::owner_all | perms::others_all, false},
        {perms::owner_all | perms::group_write | perms::group_exec, false},
    };
    for (const Case& c : cases) {
        std::filesystem::permissions(runtime, c.mode);
        const auto path = SingleInstance::socketPath(folder / "config.json", runtime.string());
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->parent_path() == runtime, c.used) << static_cast<int>(c.mode);
    }
    EXPECT_NE(SingleInstance::socketPath(folder / "config.json", "relative/run")->parent_path(),
              std::filesystem::path("relative/run"));
}

} // namespace
} // namespace vesperlock::test
