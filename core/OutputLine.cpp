#include "core/OutputLine.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace vesperlock {

namespace {
void writeLine(int fd, std::string_view line) {
    std::string text(line);
    text += '\n';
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
