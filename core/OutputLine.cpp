#include "core/OutputLine.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace vesperlock {

namespace {
void writeLine(int fd, std::string_view line) {
    std::string text(line);
    text += '\n';
    // A reader that is gone or stuck must not stall enforcement: when the output cannot take
    // the line at once, the line is dropped whole. A free pipe slot takes a short line in one
    // piece, so a line is never cut in half.
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) {
        return;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Nowhere to report a closed or full output; the line is dropped.
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
} // namespace

void writeOutputLine(std::string_view line) {
    writeLine(STDOUT_FILENO, line);
}

void writeErrorLine(std::string_view line) {
    writeLine(STDERR_FILENO, line);
}

} // namespace vesperlock
