#include "app/ProcessSetup.h"

#include "app/DisplayPath.h"
#include "core/OutputLine.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vesperlock {

namespace {
// While the application is being made, a fatal message is Qt giving up on every display.
bool displayBeingOpened = false;

void criticalOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && displayBeingOpened) {
        writeErrorLine(DisplayPath::noDisplayLine(&ProcessSetup::environment));
        std::_Exit(1);
    }
    // Vesperlock's own categories speak only when the user's logging rules switch them on.
    const bool ours = context.category != nullptr &&
                      std::string_view(context.category).starts_with("vesperlock.");
    if (ours || type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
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

void ProcessSetup::tuneAllocator() {
    // A fixed threshold: glibc would otherwise raise it to the size of the largest buffer freed,
    // and serve the next overlay's buffers from its heap, which it seldom gives back.
    constexpr int largeBuffer = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBuffer);
    mallopt(M_TRIM_THRESHOLD, largeBuffer);
    // The threads (the X connection's reader, the blur workers) allocate little and seldom at
    // once: one lock costs nothing here.
    mallopt(M_ARENA_MAX, 1);
}

void ProcessSetup::releaseFreedMemory() {
    // glibc keeps, per thread, the last few blocks freed of each small size for quick reuse, and
    // counts them as in use: malloc_trim leaves their pages resident, and which pages those are
    // drifts from one night to the next. Taken out of this thread's cache and freed by a thread
    // that ends at once (its cache goes back to the heap as it ends), they are free blocks like
    // any other. The sizes are glibc's defaults: seven blocks of each size up to 1032 bytes.
    constexpr std::size_t cachedPerSize = 7;
    constexpr std::size_t smallestCached = 24;
    constexpr std::size_t largestCached = 1032;
    constexpr std::size_t sizeStep = 16;
    std::vector<void*> blocks;
    blocks.reserve(((largestCached - smallestCached) / sizeStep + 1) * cachedPerSize);
    for (std::size_t size = smallestCached; size <= largestCached; size += sizeStep) {
        for (std::size_t i = 0; i < cachedPerSize; ++i) {
            blocks.push_back(std::malloc(size));
        }
    }
    const auto freeAll = [&blocks] {
        for (void* block : blocks) {
            std::free(block);
        }
    };
    try {
        std::thread(freeAll).join();
    } catch (const std::system_error&) {
        // No thread to be had: back into this thread's cache, as before.
        freeAll();
    }
    blocks = {};
    malloc_trim(0);
}

void ProcessSetup::quietQtMessages() {
    qInstallMessageHandler(criticalOnly);
}

void ProcessSetup::openingDisplay(bool opening) {
    displayBeingOpened = opening;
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
