#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QFileSystemWatcher;
class QSocketNotifier;

namespace vesperlock {

// One running instance per user and configuration location. A later start finds the running one
// through a local socket, asks it to show its settings window and ends instead of opening a second
// set of overlays.
class SingleInstance {
public:
    enum class Claim {
        Primary,    // this process is now the running instance
        HandedOver, // a running instance took the request; this process should end
        Unguarded,  // no private socket could be had; run without the guard
    };

    // The request a later start sends, and the running instance's answer.
    static constexpr const char* showSettingsRequest = "show-settings\n";
    static constexpr const char* acknowledgement = "ok\n";

    // The socket for this user and the configuration file at configLocation (its canonical path,
    // so a link to the file or a relative path finds the same instance): in
    // runtimeDirectory when that is an absolute folder, else in a per-user folder of mode 0700
    // under the temporary folder. None when that folder exists but is not private to this user.
    static std::optional<std::filesystem::path>
    socketPath(const std::filesystem::path& configLocation,
               const std::optional<std::string>& runtimeDirectory);

    // `elsewhere`: where a running instance may listen instead (the folder socketPath would have
    // without the runtime folder, which a wiped and re-created XDG_RUNTIME_DIR leaves it in).
    explicit SingleInstance(std::filesystem::path socketPath,
                            std::optional<std::filesystem::path> elsewhere = std::nullopt);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Hands the request to a running instance, or becomes the running instance; then every later
    // start calls onShowSettings from the event loop. A socket left by a crashed instance is
    // replaced.
    Claim claim(std::function<void()> onShowSettings);
    // Once claimed: should the socket go (its folder removed, as when XDG_RUNTIME_DIR is wiped),
    // listens again where `where` says a later start now looks.
    void keepReachable(std::function<std::optional<std::filesystem::path>()> where);

private:
    bool handOver(const std::filesystem::path& socketPath);
    bool listen();
    void serveNextConnection();
    void serve(int connection, QSocketNotifier* notifier, std::string& request);
    void listenAgainIfGone();

    std::filesystem::path socketPath_;
    std::optional<std::filesystem::path> elsewhere_;
    // A plain socket watched by the event loop: Qt's local sockets would load QtNetwork and its
    // dependencies into the idle process for this one line of text.
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::set<int> connections_;
    std::function<void()> onShowSettings_;
    std::function<std::optional<std::filesystem::path>()> where_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

} // namespace vesperlock
