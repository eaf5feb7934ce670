#include "app/SingleInstance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QString>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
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
constexpr qint64 maximumRequestLength = 64;

QString toQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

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
bool peerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) ==
               0 &&
           peer.uid == ::getuid();
}

} // namespace

std::optional<std::filesystem::path>
SingleInstance::socketPath(const std::filesystem::path& configLocation,
                           const std::optional<std::string>& runtimeDirectory) {
    const std::string user = std::to_string(::getuid());

    std::error_code error;
    std::filesystem::path location = std::filesystem::absolute(configLocation, error);
    if (error) {
        location = configLocation;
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

SingleInstance::SingleInstance(std::filesystem::path socketPath)
    : socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(std::function<void()> onShowSettings) {
    onShowSettings_ = std::move(onShowSettings);

    // Two starts at the same moment must not both find no server and both listen, nor remove
    // each other's fresh socket as stale: the check and the listen happen under one lock. A lock
    // left by a crashed process is taken over (its process no longer exists).
    QLockFile lock(toQString(socketPath_) + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) {
        return Claim::Unguarded;
    }
    if (handOver()) {
        return Claim::HandedOver;
    }
    return listen() ? Claim::Primary : Claim::Unguarded;
}

bool SingleInstance::handOver() {
    QLocalSocket socket;
    socket.connectToServer(toQString(socketPath_));
    if (!socket.waitForConnected(connectTimeoutMs)) {
        return false;
    }
    // Only another process of this user can be the running instance, and only one that answers.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        return false;
    }
    socket.write(showSettingsRequest);
    QByteArray answer;
    QDeadlineTimer deadline(answerTimeoutMs);
    while (!answer.endsWith('\n') && answer.size() <= maximumRequestLength &&
           !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            break;
        }
        answer += socket.read(maximumRequestLength + 1 - answer.size());
    }
    socket.abort();
    return answer == acknowledgement;
}

bool SingleInstance::listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = toQString(socketPath_);
    if (!server_->listen(name)) {
        // Nobody answered on the socket under the lock, so whatever lies there is left over from
        // a crash, or held by a stopped or foreign process: it is not the running instance.
        // removeServer deletes only a file, never a folder.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            server_.reset();
            return false;
        }
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { serveNextConnection(); });
    return true;
}

void SingleInstance::serveNextConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumRequestLength) {
                    socket->abort();
                }
                return;
            }
            const QByteArray request = socket->readLine(maximumRequestLength + 1);
            if (request == showSettingsRequest) {
                socket->write(acknowledgement);
                socket->flush();
                onShowSettings_();
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace vesperlock
