#include "app/SingleInstance.h"

#include "app/AppLog.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace vesperlock {

namespace {

constexpr int connectTimeoutMs = 1000;
// A live instance answers at once from its event loop; one that does not answer within this
// time (stopped, hung, or not Vesperlock at all) is not handed anything.
constexpr int answerTimeoutMs = 1500;
constexpr int lockTimeoutMs = 5000;
// A request is one short line; anything longer is not ours.
constexpr std::size_t maximumRequestLength = 64;

// A folder that only this user can enter, created when missing. Anything else at that place (a
// file, a symbolic link, another user's folder, a folder others can enter) is refused rather than
// trusted or altered.
bool privateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

// A runtime folder that is a real folder of this user's that nobody else can write to.
bool ownRuntimeFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return folder.is_absolute() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 0022) == 0;
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(int descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::getuid();
}

// The socket's address, or none when the path does not fit into one.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.data(), text.size());
    return address;
}

// Waits up to `timeoutMs` for `events` on a descriptor; false on timeout or error.
bool waitFor(int descriptor, short events, int timeoutMs) {
    pollfd entry{descriptor, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & events) != 0;
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

std::optional<std::filesystem::path>
SingleInstance::socketPath(const std::filesystem::path& configLocation,
                           const std::optional<std::string>& runtimeDirectory) {
    const std::string user = std::to_string(::getuid());

    // The file itself, whatever link or relative path names it: one instance per file.
    std::error_code error;
    std::filesystem::path location = std::filesystem::weakly_canonical(configLocation, error);
    if (error) {
        location = std::filesystem::absolute(configLocation, error);
        if (error) {
            location = configLocation;
        }
    }
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(location.lexically_normal().string()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const std::string name = "vesperlock-" + user + "-" + digest.toStdString() + ".socket";

    if (runtimeDirectory) {
        const std::filesystem::path runtime(*runtimeDirectory);
        // Another user who can write there could stand in for the running instance.
        if (ownRuntimeFolder(runtime)) {
            return runtime / name;
        }
    }
    const std::filesystem::path fallback =
        std::filesystem::path(QDir::tempPath().toStdString()) / ("vesperlock-" + user);
    if (!privateFolder(fallback)) {
        return std::nullopt;
    }
    return fallback / name;
}

SingleInstance::SingleInstance(std::filesystem::path socketPath,
                               std::optional<std::filesystem::path> elsewhere)
    : socketPath_(std::move(socketPath)), elsewhere_(std::move(elsewhere)) {}

void SingleInstance::keepReachable(std::function<std::optional<std::filesystem::path>()> where) {
    where_ = std::move(where);
    // inotify: told when the folder changes, no polling.
    watcher_ = std::make_unique<QFileSystemWatcher>();
    watcher_->addPath(QString::fromStdString(socketPath_.parent_path().string()));
    // A second after the change: a folder being removed is then gone, not refilled under the
    // hand that removes it.
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), [this] {
        QTimer::singleShot(1000, watcher_.get(), [this] { listenAgainIfGone(); });
    });
}

void SingleInstance::listenAgainIfGone() {
    struct stat info {};
    if (listener_ < 0 || ::lstat(socketPath_.c_str(), &info) == 0) {
        return;
    }
    const auto path = where_();
    if (!path) {
        return;
    }
    notifier_.reset();
    ::close(std::exchange(listener_, -1));
    socketPath_ = *path;
    QLockFile lock(QString::fromStdString(socketPath_.string()) + QStringLiteral(".lock"));
    const bool listening = lock.tryLock(lockTimeoutMs) && !handOver(socketPath_) && listen();
    qCInfo(lcConfig).noquote() << "the socket was removed:"
                               << (listening ? "listening again at" : "could not listen at")
                               << QString::fromStdString(socketPath_.string());
    if (listening) {
        watcher_->addPath(QString::fromStdString(socketPath_.parent_path().string()));
    }
}

SingleInstance::~SingleInstance() {
    for (const int connection : connections_) {
        ::close(connection);
    }
    if (listener_ >= 0) {
        notifier_.reset();
        ::close(listener_);
        // The socket goes with the instance: the next start need not find it stale.
        ::unlink(socketPath_.c_str());
    }
}

SingleInstance::Claim SingleInstance::claim(std::function<void()> onShowSettings) {
    onShowSettings_ = std::move(onShowSettings);

    // Two starts at the same moment must not both find no server and both listen, nor remove
    // each other's fresh socket as stale: the check and the listen happen under one lock. A lock
    // left by a crashed process is taken over (its process no longer exists).
    QLockFile lock(QString::fromStdString(socketPath_.string()) + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) {
        return Claim::Unguarded;
    }
    if (handOver(socketPath_) ||
        (elsewhere_ && *elsewhere_ != socketPath_ && handOver(*elsewhere_))) {
        return Claim::HandedOver;
    }
    return listen() ? Claim::Primary : Claim::Unguarded;
}

bool SingleInstance::handOver(const std::filesystem::path& socketPath) {
    const auto address = addressOf(socketPath);
    if (!address) {
        return false;
    }
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) {
        return false;
    }
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 &&
        (errno != EINPROGRESS || !waitFor(socket.fd, POLLOUT, connectTimeoutMs))) {
        return false;
    }
    // Only another process of this user can be the running instance, and only one that answers.
    if (!peerIsThisUser(socket.fd)) {
        return false;
    }
    const std::size_t requestLength = std::strlen(showSettingsRequest);
    if (::send(socket.fd, showSettingsRequest, requestLength, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(requestLength)) {
        return false;
    }
    std::string answer;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs);
    while ((answer.empty() || answer.back() != '\n') && answer.size() <= maximumRequestLength) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitFor(socket.fd, POLLIN, static_cast<int>(left.count()))) {
            break;
        }
        char chunk[maximumRequestLength + 1];
        const ssize_t count = ::recv(socket.fd, chunk, sizeof chunk, 0);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        answer.append(chunk, static_cast<std::size_t>(count));
    }
    return answer == acknowledgement;
}

bool SingleInstance::listen() {
    const auto address = addressOf(socketPath_);
    if (!address) {
        return false;
    }
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) {
        return false;
    }
    const auto bindSocket = [&] {
        return ::bind(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) ==
               0;
    };
    if (!bindSocket()) {
        // Nobody answered on the socket under the lock, so whatever lies there is left over from
        // a crash, or held by a stopped or foreign process: it is not the running instance. Only
        // a socket or a file is removed, never a folder.
        struct stat info {};
        if (errno != EADDRINUSE || ::lstat(socketPath_.c_str(), &info) != 0 ||
            S_ISDIR(info.st_mode) || ::unlink(socketPath_.c_str()) != 0 || !bindSocket()) {
            return false;
        }
    }
    // Only this user may connect, whatever folder the socket lies in.
    if (::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(socket.fd, 8) != 0) {
        ::unlink(socketPath_.c_str());
        return false;
    }
    listener_ = std::exchange(socket.fd, -1);
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { serveNextConnection(); });
    return true;
}

void SingleInstance::serveNextConnection() {
    for (;;) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            return;
        }
        connections_.insert(connection);
        // Deleted with the listener's notifier at the latest.
        auto* notifier = new QSocketNotifier(connection, QSocketNotifier::Read, notifier_.get());
        auto request = std::make_shared<std::string>();
        QObject::connect(
            notifier, &QSocketNotifier::activated, notifier,
            [this, connection, notifier, request] { serve(connection, notifier, *request); });
    }
}

void SingleInstance::serve(int connection, QSocketNotifier* notifier, std::string& request) {
    char chunk[maximumRequestLength + 1];
    const ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    bool answered = false;
    if (count > 0) {
        request.append(chunk, static_cast<std::size_t>(count));
        const auto end = request.find('\n');
        if (end == std::string::npos && request.size() <= maximumRequestLength) {
            return;
        }
        if (end != std::string::npos && request.compare(0, end + 1, showSettingsRequest) == 0) {
            const std::size_t length = std::strlen(acknowledgement);
            answered = ::send(connection, acknowledgement, length, MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(length);
        }
    }
    // One request per connection: answered, refused or hung up, it is closed.
    notifier->setEnabled(false);
    notifier->deleteLater();
    connections_.erase(connection);
    ::close(connection);
    if (answered) {
        onShowSettings_();
    }
}

} // namespace vesperlock
