/*
 * Checks how SingleInstance decides whether to start as the primary or hand the start to a process
 * already listening on its Unix socket, and where that socket lives. A Listener plays whatever
 * holds the socket path and answers one connection its own way. ask and the async blocks play a
 * second start from another thread while the test thread pumps Qt events so the primary can serve.
 * Other tests pin the one request accepted, the socket's mode and removal, a fallback location,
 * which runtime folders are taken, and that each spelling of one config file maps to one socket.
 */
#include "app/SingleInstance.h"

#include "tests/core/TemporaryFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace vesperlock::test {
namespace {

// Something listening on the instance's socket that answers a request its own way, or never.
class Listener {
public:
    // Binds and listens before the constructor returns, so a claim made right after construction
    // finds the path taken; the thread serves only the first connection.
    Listener(const std::filesystem::path& path, std::optional<std::string> answer)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most sizeof sun_path - 1 bytes are copied, and the zero-initialised address keeps the
        // last byte as the terminating NUL, so an over-long path is cut short rather than left
        // unterminated.
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        thread_ = std::thread([this, answer] {
            // A negative result is what the thread sees when the destructor shuts the socket
            // before anyone connected; it then ends without a peer to close.
            const int peer = ::accept(fd_, nullptr, nullptr);
            if (peer < 0) {
                return;
            }
            char request[64];
            // One read of up to 64 bytes takes the request; its content is ignored, since the
            // answer is fixed per case.
            [[maybe_unused]] const auto read = ::read(peer, request, sizeof request);
            // With no answer the peer gets nothing at all, as from a process that is stopped or
            // stuck.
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
    // done_ is set first so a thread already past accept leaves its wait loop within 5 ms;
    // shutting and closing the listening socket wakes a thread still in accept, so the join
    // returns. Closing does not remove the socket file.
    ~Listener() {
        done_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

private:
    int fd_;
    // Written by the destructor and polled by the serving thread, hence atomic.
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(SingleInstanceTest, OnlyAnInstanceThatAnswersIsHandedTheStart) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        SingleInstance::Claim claim;
    };
    // Only the exact line "ok\n" counts as a running instance; silence, a foreign reply or a
    // truncated "o" all leave this start as the primary.
    const Case cases[] = {
        {"a running instance", "ok\n", SingleInstance::Claim::HandedOver},
        {"a stopped or stuck process", std::nullopt, SingleInstance::Claim::Primary},
        {"something else", "HTTP/1.1 400 Bad Request\r\n", SingleInstance::Claim::Primary},
        {"half an answer", "o", SingleInstance::Claim::Primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case gives each Listener its own socket path, so one case's socket
        // never answers the next.
        TemporaryFolder folder;
        const auto path = folder / "instance.socket";
        Listener listener(path, c.answer);
        SingleInstance instance(path);
        EXPECT_EQ(instance.claim([] {}), c.claim);
    }
}

// Sends `request` to the socket from another thread while this one runs the event loop, as a
// second start would; gives back what came back.
std::string ask(const std::filesystem::path& path, const std::string& request) {
    // The lambda captures path and request by value because it runs on another thread; it yields
    // "" if connect or the full write fails, otherwise everything read until the instance closes
    // the connection.
    auto answer = std::async(std::launch::async, [path, request] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        std::string text;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::write(fd, request.data(), request.size()) == ssize_t(request.size())) {
            char chunk[64];
            ssize_t count = 0;
            while ((count = ::read(fd, chunk, sizeof chunk)) > 0) {
                text.append(chunk, std::size_t(count));
            }
        }
        ::close(fd);
        return text;
    });
    // Polling with a zero timeout and pumping events in 10 ms slices lets the instance on this
    // thread accept and answer; blocking in get here would leave the request unserved and both
    // threads waiting.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return answer.get();
}

TEST(SingleInstanceTest, TheRunningInstanceAnswersOnlyItsRequestAndOncePerConnection) {
    TemporaryFolder folder;
    const auto path = folder / "instance.socket";
    // A socket left by a crashed instance is no obstacle.
    { Listener crashed(path, std::nullopt); }
    int shown = 0;
    // Held in an optional so it can be destroyed before the end and the removal of its socket
    // checked.
    std::optional<SingleInstance> running(std::in_place, path);
    ASSERT_EQ(running->claim([&shown] { ++shown; }), SingleInstance::Claim::Primary);
    // Masking with perms::all drops the file-type bits; only owner read and write, mode 0600, may
    // remain.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_EQ(ask(path, "show-settings\n"), "ok\n");
    EXPECT_EQ(shown, 1);
    // A request with anything beyond the exact line, or 200 bytes with no newline, gets the
    // connection closed with no reply and does not run the callback.
    EXPECT_EQ(ask(path, "show-settings please\n"), "");
    EXPECT_EQ(ask(path, std::string(200, 'x')), "");
    EXPECT_EQ(shown, 1);

    // A second start from another thread hands over while this one serves.
    auto second = std::async(std::launch::async, [&path] {
        SingleInstance later(path);
        return later.claim([] {});
    });
    // Same polling as in ask: the later instance's claim needs this thread to serve the handover,
    // which runs the callback a second time.
    while (second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(second.get(), SingleInstance::Claim::HandedOver);
    EXPECT_EQ(shown, 2);

    running.reset();
    // Destroying the primary removes its socket file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SingleInstanceTest, ALaterStartLooksWhereAWipedRuntimeFolderLeftTheRunningOne) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "run");
    std::filesystem::create_directory(folder / "tmp");
    const auto runtime = folder / "run" / "instance.socket";
    const auto elsewhere = folder / "tmp" / "instance.socket";
    int shown = 0;
    // The running instance listens at the fallback path, as if the runtime folder had been wiped
    // after it started.
    SingleInstance running(elsewhere);
    ASSERT_EQ(running.claim([&shown] { ++shown; }), SingleInstance::Claim::Primary);

    auto later = std::async(std::launch::async, [&] {
        // Given both locations, the later start finds nothing at the runtime path and reaches the
        // running instance at the second one; shown counts that single handover.
        SingleInstance instance(runtime, elsewhere);
        return instance.claim([] {});
    });
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(later.get(), SingleInstance::Claim::HandedOver);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(std::filesystem::exists(runtime)) << "no second instance listens";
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
    // Group read and search are allowed; a write bit for the group or for others makes socketPath
    // choose another folder.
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
    // A relative runtime string is never used as the socket's folder either.
    EXPECT_NE(SingleInstance::socketPath(folder / "config.json", "relative/run")->parent_path(),
              std::filesystem::path("relative/run"));
}

TEST(SingleInstanceTest, EveryNameOfOneFileLeadsToOneSocket) {
    TemporaryFolder folder;
    const auto runtime = folder / "run";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(folder / "real");
    // Only this file exists; other.json below has none, and socketPath still gives a path for it.
    TemporaryFolder::write(folder / "real" / "config.json", "{}");
    std::filesystem::create_symlink(folder / "real" / "config.json", folder / "link.json");
    std::filesystem::create_directory_symlink(folder / "real", folder / "linked-folder");

    const auto socket = [&](const std::filesystem::path& config) {
        return SingleInstance::socketPath(config, runtime.string()).value();
    };
    // Reached through a file symlink, a folder symlink and a ".." detour, each spelling must give
    // this same socket path, while a different file must not.
    const auto file = socket(folder / "real" / "config.json");
    EXPECT_EQ(socket(folder / "link.json"), file);
    EXPECT_EQ(socket(folder / "linked-folder" / "config.json"), file);
    EXPECT_EQ(socket(folder / "real" / ".." / "real" / "config.json"), file);
    EXPECT_NE(socket(folder / "other.json"), file);
}

} // namespace
} // namespace vesperlock::test
