#include "app/ProcessSetup.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace vesperlock {

namespace {
void criticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = message.toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
        std::fflush(stderr);
    }
}
} // namespace

void ProcessSetup::reopenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free descriptor is the one just found closed.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void ProcessSetup::returnLargeBuffersWhenFreed() {
    // A fixed threshold: glibc would otherwise raise it to the size of the largest buffer freed,
    // and serve the next overlay's buffers from its heap, which it seldom gives back.
    constexpr int largeBuffer = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBuffer);
    mallopt(M_TRIM_THRESHOLD, largeBuffer);
}

void ProcessSetup::releaseFreedMemory() {
    malloc_trim(0);
}

void ProcessSetup::quietQtMessages() {
    qInstallMessageHandler(criticalOnly);
}

std::optional<std::string> ProcessSetup::environment(std::string_view name) {
    if (const char* value = std::getenv(std::string(name).c_str())) {
        return std::string(value);
    }
    if (name == "HOME") {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
            return std::string(entry->pw_dir);
        }
    }
    return std::nullopt;
}

std::filesystem::path ProcessSetup::executablePath(const std::vector<std::string>& arguments) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error && !arguments.empty()) {
        path = std::filesystem::absolute(arguments.front(), error);
    }
    return path;
}

} // namespace vesperlock
