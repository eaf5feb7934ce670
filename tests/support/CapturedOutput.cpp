/*
 * Points the process's standard output and error descriptors at temporary files while the object
 * lives, and reads them back as text or lines. On destruction it points them back at the originals
 * and writes the captured text there. capture and restore flush the C stream before each switch,
 * so buffered text lands on the right side of it.
 */
#include "tests/support/CapturedOutput.h"

#include <unistd.h>

namespace vesperlock::test {

CapturedOutput::CapturedOutput() {
    capture(output_, STDOUT_FILENO);
    capture(error_, STDERR_FILENO);
}

CapturedOutput::~CapturedOutput() {
    restore(output_);
    restore(error_);
}

void CapturedOutput::capture(Stream& stream, int fd) {
    std::fflush(fd == STDOUT_FILENO ? stdout : stderr);
    stream.fd = fd;
    stream.file = std::tmpfile();
    // The original descriptor is kept, so restore can put it back.
    stream.saved = ::dup(fd);
    // If no temporary file could be made, the descriptor is left unredirected.
    if (stream.file != nullptr) {
        ::dup2(::fileno(stream.file), fd);
    }
}

void CapturedOutput::restore(Stream& stream) {
    std::fflush(stream.fd == STDOUT_FILENO ? stdout : stderr);
    if (stream.saved >= 0) {
        ::dup2(stream.saved, stream.fd);
        ::close(stream.saved);
    }
    // Read after switching back; the file stays open until the end of restore.
    const std::string captured = text(stream);
    if (!captured.empty()) {
        [[maybe_unused]] const auto written = ::write(stream.fd, captured.data(), captured.size());
    }
    if (stream.file != nullptr) {
        std::fclose(stream.file);
    }
}

std::string CapturedOutput::text(const Stream& stream) {
    std::fflush(stream.fd == STDOUT_FILENO ? stdout : stderr);
    std::string result;
    if (stream.file == nullptr) {
        return result;
    }
    char buffer[4096];
    off_t offset = 0;
    // pread leaves the file offset alone, so later writes still go to the end of the file.
    for (ssize_t n; (n = ::pread(::fileno(stream.file), buffer, sizeof buffer, offset)) > 0;
         offset += n) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

std::vector<std::string> CapturedOutput::lines(const Stream& stream) {
    std::vector<std::string> result;
    const std::string all = text(stream);
    std::size_t start = 0;
    // Only lines that end in '\n' are returned; a final piece with no newline is left out.
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(all.substr(start, end - start));
    }
    return result;
}

std::vector<std::string> CapturedOutput::outputTags() const {
    std::vector<std::string> tags;
    for (const auto& line : outputLines()) {
        if (line.starts_with("OVERLAY screen=")) {
            // "OVERLAY screen=" is 15 characters long, so the line is cut after the digits that
            // follow: "OVERLAY screen=12 x=0" gives "OVERLAY screen=12".
            tags.push_back(line.substr(0, line.find_first_not_of("0123456789", 15)));
        } else {
            tags.push_back(line);
        }
    }
    return tags;
}

std::size_t CapturedOutput::count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& line : outputLines()) {
        n += line.starts_with(prefix) ? 1 : 0;
    }
    return n;
}

} // namespace vesperlock::test
