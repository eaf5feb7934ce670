/*
 * Writes a file so that readers see either the old contents or the whole new ones. Missing folders
 * are created top-down, and the contents go into a locked temporary file beside the target, which
 * is fsynced, renamed over the target, and then the folder is fsynced. The temporary's flock marks
 * a write that is still running: after each successful replace, removeStaleTemporaries deletes the
 * same-named temporaries it can lock, which are those whose writer died. followLinks resolves a
 * chain of symbolic links on its own, so callers can write to the final target and keep the links.
 */
#include "core/AtomicFile.h"

#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vesperlock {

namespace {

std::string inQuotes(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

Error failure(const std::string& what, int error) {
    return Error{what + ": " + std::strerror(error)};
}

bool isFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Recurses toward the root before calling mkdir, so folders are made from the top down, each with
// mode 0700 less the umask; for "a/b/c" with only "a" present it creates "a/b", then "a/b/c".
std::optional<Error> createFolders(const std::filesystem::path& folder) {
    if (isFolder(folder)) {
        return std::nullopt;
    }
    const auto parent = folder.parent_path();
    // Stops at a root such as "/", whose parent_path is itself, and at a relative path's first
    // component, whose parent is empty.
    if (!parent.empty() && parent != folder) {
        if (auto error = createFolders(parent)) {
            return error;
        }
    }
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return std::nullopt;
    }
    const int error = errno;
    // Lost a race with another writer creating the same folder.
    if (error == EEXIST && isFolder(folder)) {
        return std::nullopt;
    }
    if (error == EEXIST) {
        return Error{"Could not create the folder " + inQuotes(folder) +
                     ": something that is not a folder is in the way"};
    }
    return failure("Could not create the folder " + inQuotes(folder), error);
}

// A short write leaves the rest in contents and loops again; EINTR retries, and any other error
// returns false with errno still set for abandon to read.
bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Removes the temporary files of earlier writes of `name` that were killed before they finished:
// those no live writer holds locked.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        // Only names shaped like mkostemp's output qualify: "." + name + "." + six characters, so
        // for "config.json" the name is 19 characters starting ".config.json.".
        if (candidate.size() != prefix.size() + 6 || !candidate.starts_with(prefix)) {
            continue;
        }
        // O_NOFOLLOW makes open fail on a symbolic link, so links are skipped, and O_NONBLOCK
        // keeps open from blocking on a FIFO of that name.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        // The lock succeeds only when no live writer holds the file, because every write keeps its
        // temporary locked until the rename.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

} // namespace

std::optional<Error> AtomicFile::write(const std::filesystem::path& path, std::string_view contents,
                                       mode_t fileMode) {
    // A path ending in a separator, such as "dir/", has no filename.
    if (!path.has_filename()) {
        return Error{"Could not write " + inQuotes(path) + ": it does not name a file"};
    }
    auto folder = path.parent_path();
    // A bare filename has an empty parent, so "." is used for creating folders, for the temporary
    // and for the final folder fsync.
    if (folder.empty()) {
        folder = ".";
    }
    if (auto error = createFolders(folder)) {
        return error;
    }

    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp fills in the six X's inside temporary, and abandon and rename then use that name.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failure("Could not create a temporary file in " + inQuotes(folder), errno);
    }
    // Held until the file is in place: a temporary file nobody holds is left over from a write
    // that was killed, and the next write removes it.
    ::flock(fd, LOCK_EX);
    // Closes and removes the temporary file, keeping the errno of the step that failed.
    auto abandon = [&](const std::string& what) {
        // errno is saved before close and unlink can overwrite it, so the message names the step
        // that failed.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        return failure(what, error);
    };
    // fchmod sets the mode exactly, so the final file's permissions do not depend on the umask.
    if (::fchmod(fd, fileMode) != 0) {
        return abandon("Could not set the permissions of " + inQuotes(temporary));
    }
    if (!writeAll(fd, contents)) {
        return abandon("Could not write " + inQuotes(temporary));
    }
    if (::fsync(fd) != 0) {
        return abandon("Could not flush " + inQuotes(temporary) + " to disk");
    }
    // rename within one folder is atomic, so readers never see a partial file; a symbolic link at
    // path is replaced itself rather than followed.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return abandon("Could not replace " + inQuotes(path));
    }
    ::close(fd);
    // Runs after the rename and the close, so this write's own temporary already has the target's
    // name and cannot match.
    removeStaleTemporaries(folder, path.filename().string());

    // Syncing the folder makes the rename itself durable; a failure here still leaves the new file
    // in place.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || ::fsync(folderFd) != 0) {
        const int error = errno;
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        return failure(
            inQuotes(path) + " was replaced, but its folder could not be flushed to disk", error);
    }
    ::close(folderFd);
    return std::nullopt;
}

// A relative target is joined to the link's folder without normalizing, so "/a/b" pointing to
// "../c" becomes "/a/../c". The loop stops at the first path that is not a link, or at a link it
// cannot read, so a chain ending at a missing file returns that missing path.
std::filesystem::path AtomicFile::followLinks(std::filesystem::path path) {
    // As many hops as the kernel allows before it reports a loop.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) {
            return path;
        }
        auto target = std::filesystem::read_symlink(path, error);
        if (error) {
            return path;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

} // namespace vesperlock
