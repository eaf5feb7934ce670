/*
 * Tests that AtomicFile::write and SleepConfig::save replace files whole. Covered cases are the
 * given mode, writing through or over symbolic links, refusing a path without a file name, and
 * cleaning up temporaries. Failures and races are forced with real processes. These are a child
 * under a file-size limit, a writer saving in a loop while the parent reads, and writers killed
 * with SIGKILL during saves. entriesIn counts folder entries to prove no temporary file stays
 * behind. inChild runs a body in a forked child and folds its wait status into one number.
 */
#include "core/AtomicFile.h"
#include "core/SleepConfig.h"

#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace vesperlock {
namespace {

using test::TemporaryFolder;
using Clock = std::chrono::steady_clock;

std::size_t entriesIn(const std::filesystem::path& folder) {
    // directory_iterator never yields "." or "..", so this counts only real entries.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Runs `body` in a child process and gives its exit status (or 128 + signal).
template <typename Body> int inChild(Body body) {
    const pid_t pid = ::fork();
    // _exit leaves the child without running the parent's exit handlers or the test framework's
    // teardown. A death by signal maps to 128 plus its number, so 0 and 1 stay the body's own
    // results.
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(AtomicFile, WritesTheContentsWithTheGivenMode) {
    TemporaryFolder folder;
    const auto file = folder / "x" / "autostart.desktop";
    // The first write also creates the missing folder x. The second shows that the mode is applied
    // when a file is replaced too.
    ASSERT_EQ(AtomicFile::write(file, "one", 0644), std::nullopt);
    ASSERT_EQ(AtomicFile::write(file, "two", 0640), std::nullopt);
    EXPECT_EQ(TemporaryFolder::read(file), "two");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // One entry: the file, with no temporary left beside it.
    EXPECT_EQ(entriesIn(file.parent_path()), 1u);
}

// A configuration kept elsewhere (say in a dotfiles folder) and linked into place stays linked.
TEST(AtomicFile, SavingThroughLinksReplacesTheFileBehindThem) {
    TemporaryFolder folder;
    const auto kept = folder / "dotfiles" / "config.json";
    SleepConfig old;
    ASSERT_EQ(old.save(kept), std::nullopt);
    std::filesystem::create_directories(folder / "app");
    // A relative link to an absolute one to the file.
    std::filesystem::create_symlink(kept, folder / "absolute.json");
    // Two hops: app/config.json resolves to absolute.json, which names kept, so save has to follow
    // both and write kept itself.
    std::filesystem::create_symlink("../absolute.json", folder / "app" / "config.json");

    SleepConfig changed;
    changed.message = "Linked";
    ASSERT_EQ(changed.save(folder / "app" / "config.json"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "app" / "config.json"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "absolute.json"));
    EXPECT_EQ(SleepConfig::load(kept), changed);
    EXPECT_EQ(entriesIn(kept.parent_path()), 1u);

    // A link whose file does not exist yet gets it, with its folder.
    const auto later = folder / "later" / "config.json";
    // The link target and its folder do not exist yet.
    std::filesystem::create_symlink(later, folder / "dangling.json");
    ASSERT_EQ(changed.save(folder / "dangling.json"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling.json"));
    EXPECT_EQ(SleepConfig::load(later), changed);
}

// Other writers (the autostart entry) replace a link rather than write into what it names.
TEST(AtomicFile, AWriteReplacesALinkItself) {
    TemporaryFolder folder;
    const auto shared = folder / "shared.desktop";
    TemporaryFolder::write(shared, "system");
    std::filesystem::create_symlink(shared, folder / "entry.desktop");
    // Unlike SleepConfig::save above, a plain write puts a regular file where the link was and
    // leaves the file it named alone.
    ASSERT_EQ(AtomicFile::write(folder / "entry.desktop", "own", 0644), std::nullopt);
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "entry.desktop"));
    EXPECT_EQ(TemporaryFolder::read(folder / "entry.desktop"), "own");
    EXPECT_EQ(TemporaryFolder::read(shared), "system");
}

TEST(AtomicFile, APathNamingNoFileIsRefused) {
    TemporaryFolder folder;
    // Appending an empty name ends the path in a separator, so its file name is empty.
    const auto error = AtomicFile::write(folder.path() / "", "x", 0600);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->description.empty());
    EXPECT_EQ(entriesIn(folder.path()), 0u);
}

TEST(AtomicFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TemporaryFolder folder;
    const auto file = folder / "config.json";
    TemporaryFolder::write(file, "old contents");
    // A file-size limit makes the write fail part-way, as a full disk would.
    const int status = inChild([&] {
        // With SIGXFSZ ignored, writing past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes, far below the 4096 written, so the write fails part-way.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto error = AtomicFile::write(file, std::string(4096, 'n'), 0600);
        return error && !error->description.empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TemporaryFolder::read(file), "old contents");
    // Only the old file is left; the partly written temporary is gone.
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// Message, grace and digest all differ between variants, so a file mixing two saves equals
// neither.
SleepConfig variant(const char* message, std::int64_t grace) {
    SleepConfig config;
    config.message = message;
    config.graceMinutes = grace;
    config.passcodeSHA256 = SleepConfig::hash(message);
    return config;
}

TEST(AtomicFile, AConcurrentReaderSeesOnlyWholeFiles) {
    TemporaryFolder folder;
    const auto file = folder / "config.json";
    // A 3000-byte message against a one-byte one makes the two files differ in size, so a reader
    // catching a partial file would see neither record.
    const SleepConfig first = variant(std::string(3000, 'a').c_str(), 11);
    const SleepConfig second = variant("b", 22);
    ASSERT_EQ(first.save(file), std::nullopt);

    const pid_t writer = ::fork();
    if (writer == 0) {
        const auto stop = Clock::now() + std::chrono::milliseconds(1500);
        for (int i = 0; Clock::now() < stop; ++i) {
            if ((i % 2 ? first : second).save(file)) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    int reads = 0;
    int wrong = 0;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the writer is alive, so the parent keeps reading until
    // the writer finishes its 1.5 s.
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        const auto loaded = SleepConfig::load(file);
        // A torn file would load as the default record or a mix, which is equal to neither
        // variant.
        wrong += !(loaded == first || loaded == second);
        ++reads;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
}

TEST(AtomicFile, AKilledWriterLeavesTheOldOrTheNewFile) {
    TemporaryFolder folder;
    const auto file = folder / "config.json";
    const SleepConfig first = variant(std::string(3000, 'a').c_str(), 11);
    const SleepConfig second = variant("b", 22);
    ASSERT_EQ(first.save(file), std::nullopt);

    for (int round = 0; round < 8; ++round) {
        const pid_t writer = ::fork();
        if (writer == 0) {
            // This loop never ends by itself; only the SIGKILL below stops the child.
            for (int i = 0;; ++i) {
                (void)(i % 2 ? first : second).save(file);
            }
        }
        // Kill delays grow from 5 ms to 124 ms (5 + 17 × 7), so the kill lands at different points
        // of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 17 * round));
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        const auto loaded = SleepConfig::load(file);
        EXPECT_TRUE(loaded == first || loaded == second) << "round " << round;
    }
    // Whatever a killed writer left behind does not stop the next save.
    ASSERT_EQ(second.save(file), std::nullopt);
    EXPECT_EQ(SleepConfig::load(file), second);
}

TEST(AtomicFile, TemporaryFilesOfKilledWritesGoWithTheNextWrite) {
    TemporaryFolder folder;
    const auto file = folder / "config.json";
    struct Leftover {
        const char* name;
        bool heldByALiveWriter;
        bool removed;
    };
    // Only the first name is expected to go: the file name between a leading dot and a
    // six-character suffix, and not locked. The locked one, a different suffix, another file's
    // name and a name without the leading dot all stay.
    const Leftover leftovers[] = {
        {".config.json.a1B2c3", false, true},
        {".config.json.Zz9Yy8", true, false},
        {".config.json.tmp", false, false},
        {".other.json.a1B2c3", false, false},
        {"config.json.a1B2c3", false, false},
    };
    std::vector<int> held;
    for (const Leftover& leftover : leftovers) {
        TemporaryFolder::write(folder / leftover.name, "half a configurat");
        if (leftover.heldByALiveWriter) {
            const int fd = ::open((folder / leftover.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // The held lock stands for a writer still at work, whose temporary must not be
            // removed.
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
    }

    // write returns nullopt on success, so ASSERT_FALSE checks that it succeeded.
    ASSERT_FALSE(AtomicFile::write(file, "{}\n", 0600));

    for (const Leftover& leftover : leftovers) {
        EXPECT_EQ(std::filesystem::exists(folder / leftover.name), !leftover.removed)
            << leftover.name;
    }
    EXPECT_EQ(TemporaryFolder::read(file), "{}\n");
    for (int fd : held) {
        ::close(fd);
    }
}

} // namespace
} // namespace vesperlock
