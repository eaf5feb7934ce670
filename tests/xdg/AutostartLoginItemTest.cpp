/*
 * Checks the XDG autostart login item against a temporary home folder. Enabling writes an exact
 * desktop entry under autostart, and reading it back follows only the Hidden and GNOME enable keys
 * of the main group. Disabling removes the file, and bad folders, program paths or configuration
 * homes come back as errors that name the path. Helpers read one key of a written entry, run
 * desktop-file-validate when it is installed, and turn an Exec value back into a shell command, so
 * parameterised tests can start the program through /bin/sh and, where present, gio.
 */
#include "platform/xdg/AutostartLoginItem.h"

#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace vesperlock::platform::xdg {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;

// Each test gets a fresh temporary folder as the configuration home and an item built from it, so
// no entry ever reaches the real autostart folder.
class AutostartLoginItemTest : public ::testing::Test {
protected:
    TemporaryFolder home;
    fs::path entry() const { return home / "autostart" / "vesperlock.desktop"; }
    AutostartLoginItem item{home.path(), "/usr/bin/vesperlock"};
};

// The value of a key in the [Desktop Entry] group, as written (escapes kept).
std::optional<std::string> entryValue(const fs::path& file, const std::string& key) {
    // Scans line by line, and a group header switches inMainGroup, so a key under a later group
    // such as a desktop action is not found. The key and '=' must start the line, so "Hidden =
    // true" or "X-Hidden=true" does not match "Hidden".
    std::istringstream lines(TemporaryFolder::read(file));
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

bool desktopFileValidateInstalled() {
    return fs::exists("/usr/bin/desktop-file-validate");
}

// desktop-file-validate's verdict, with its output when it complains.
::testing::AssertionResult validates(const fs::path& file) {
    const fs::path log = file.parent_path() / "validate.log";
    const std::string command =
        "desktop-file-validate '" + file.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string output = TemporaryFolder::read(log);
    fs::remove(log);
    // Passing needs both a zero exit status and no output, so warnings alone count as a failure.
    if (status == 0 && output.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "desktop-file-validate: " << output;
}

TEST_F(AutostartLoginItemTest, RegisterWritesAnEntryThatReadsBackAsEnabled) {
    // A missing entry reads as disabled; enabling then returns no error and must write exactly
    // these lines in this order.
    EXPECT_FALSE(item.isEnabled());
    ASSERT_EQ(item.setEnabled(true), std::nullopt);

    EXPECT_EQ(item.entryPath(), entry());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(TemporaryFolder::read(entry()), "[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=Vesperlock\n"
                                              "Comment=Enforces a bedtime\n"
                                              "Exec=/usr/bin/vesperlock\n"
                                              "Icon=vesperlock\n"
                                              "Terminal=false\n"
                                              "X-GNOME-Autostart-enabled=true\n");
    // Only the permission bits are compared, since 07777 masks off the file type, so the entry
    // must be exactly rw-r--r--.
    struct stat info {};
    ASSERT_EQ(::stat(entry().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // A second registration replaces the entry and leaves no temporary file beside it.
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    // Exactly one directory entry means the replaced file is the only thing in the autostart
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "autostart"), fs::directory_iterator()),
              1);
}

TEST_F(AutostartLoginItemTest, WrittenEntryPassesDesktopFileValidate) {
    if (!desktopFileValidateInstalled()) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(validates(entry()));
}

TEST_F(AutostartLoginItemTest, EnabledFollowsTheHiddenKeyOfTheMainGroup) {
    struct Case {
        const char* contents;
        bool expected;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/x\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\nExec=/x\n", false},
        {"# hidden by the session's settings\n[Desktop Entry]\r\nHidden=true\r\n", false},
        {"[Desktop Entry]\nExec=/x\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=/x\n#Hidden=true\n", true},
        {"[Desktop Entry]\nExec=/x\nX-Hidden=true\nHiddenX=true\n", true},
        {"[Desktop Entry]\nExec=/x\n[Desktop Action stop]\nHidden=true\n", true},
        // GNOME's own switch for autostart entries.
        {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=true\n", true},
        {"", true},
    };
    // Each case overwrites the same entry file; the empty case has no Hidden key and counts as
    // enabled.
    fs::create_directories(home / "autostart");
    for (const auto& c : cases) {
        TemporaryFolder::write(entry(), c.contents);
        EXPECT_EQ(item.isEnabled(), c.expected) << c.contents;
    }
}

TEST_F(AutostartLoginItemTest, RegisterReplacesAHiddenEntry) {
    fs::create_directories(home / "autostart");
    TemporaryFolder::write(entry(), "[Desktop Entry]\nExec=/old\nHidden=true\n");
    ASSERT_FALSE(item.isEnabled());

    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    // The Hidden key must be absent after the entry is written, not merely set to false.
    EXPECT_EQ(entryValue(entry(), "Hidden"), std::nullopt);
}

TEST_F(AutostartLoginItemTest, UnregisterRemovesTheEntryAndAMissingOneIsNoError) {
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    ASSERT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_TRUE(fs::is_directory(home / "autostart"));
    EXPECT_FALSE(item.isEnabled());

    // Disabling twice, and disabling with a home folder that does not exist, both report no error.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    AutostartLoginItem nowhere(home / "missing", "/usr/bin/vesperlock");
    EXPECT_EQ(nowhere.setEnabled(false), std::nullopt);
}

TEST_F(AutostartLoginItemTest, AFileWhereTheAutostartFolderMustBeFailsToRegister) {
    TemporaryFolder::write(home / "autostart", "not a folder");

    const auto error = item.setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->description.find((home / "autostart").string()), std::string::npos)
        << error->description;
    EXPECT_FALSE(item.isEnabled());
    // The blocking file is left untouched, and disabling afterwards finds no entry and reports no
    // error.
    EXPECT_EQ(TemporaryFolder::read(home / "autostart"), "not a folder");
    // There is no entry to remove.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
}

TEST_F(AutostartLoginItemTest, AFolderWhereTheEntryMustBeFailsBothWays) {
    fs::create_directories(entry() / "inside");

    EXPECT_FALSE(item.isEnabled());
    const auto registered = item.setEnabled(true);
    ASSERT_TRUE(registered.has_value());
    EXPECT_NE(registered->description.find(entry().string()), std::string::npos)
        << registered->description;

    const auto unregistered = item.setEnabled(false);
    ASSERT_TRUE(unregistered.has_value());
    EXPECT_NE(unregistered->description.find(entry().string()), std::string::npos)
        << unregistered->description;
    EXPECT_TRUE(fs::is_directory(entry() / "inside"));
    // Nothing else was left in the autostart folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "autostart"), fs::directory_iterator()),
              1);
}

// Even an empty folder, which a plain filesystem remove would delete, must be kept and reported as
// an error.
TEST_F(AutostartLoginItemTest, AnEmptyFolderWhereTheEntryMustBeIsNotRemoved) {
    fs::create_directories(entry());
    EXPECT_TRUE(item.setEnabled(false).has_value());
    EXPECT_TRUE(fs::is_directory(entry()));
}

TEST_F(AutostartLoginItemTest, WithoutAConfigurationFolderNothingIsWrittenAnywhere) {
    const TemporaryFolder working;
    const auto previous = std::filesystem::current_path();
    // The working folder becomes the current directory, so any write made relative to it would
    // show up in the emptiness check at the end.
    std::filesystem::current_path(working.path());
    // An empty and a relative configuration home are both refused with an error naming the
    // configuration folder; disabling then reports no error.
    for (const char* home : {"", "relative/config"}) {
        SCOPED_TRACE(home);
        AutostartLoginItem item(home, "/usr/bin/vesperlock");
        const auto error = item.setEnabled(true);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->description.find("configuration folder"), std::string::npos)
            << error->description;
        EXPECT_FALSE(item.isEnabled());
        EXPECT_FALSE(item.setEnabled(false).has_value());
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(working.path())) << "nothing under the working folder";
}

TEST_F(AutostartLoginItemTest, AProgramPathThatCannotStandInTheEntryIsRefused) {
    // Relative paths, and paths holding a control byte or a byte that is not valid UTF-8, must be
    // refused with an error naming the entry path and no file written.
    const fs::path paths[] = {"vesperlock", "bin/vesperlock", "/opt/vesper\x01lock",
                              "/opt/vesper\xfflock"};
    for (const auto& path : paths) {
        AutostartLoginItem refused(home.path(), path);
        const auto error = refused.setEnabled(true);
        ASSERT_TRUE(error.has_value()) << path;
        EXPECT_NE(error->description.find(entry().string()), std::string::npos)
            << error->description;
        EXPECT_FALSE(fs::exists(entry()));
    }
}

// Undoes the string escapes of a desktop entry value and the %% field code, which leaves the
// quoted command line that the Exec rules define; inside double quotes those rules are the
// shell's, so /bin/sh can run it.
std::string commandLine(const std::string& exec) {
    // First pass: undoes the backslash escapes; a lone backslash at the very end is copied as it
    // is, because the bounds check fails.
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const char next = exec[++i];
            const std::map<char, char> escapes{
                {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
            const auto found = escapes.find(next);
            // Any escape outside the five defined ones fails the test and returns an empty string,
            // which the caller's emptiness assertion then stops on.
            if (found == escapes.end()) {
                ADD_FAILURE() << "undefined escape \\" << next << " in " << exec;
                return {};
            }
            unescaped += found->second;
        } else {
            unescaped += exec[i];
        }
    }
    std::string command;
    // Second pass: each % must begin a %%, which becomes one %, and any other field code such as
    // %u fails. For example, the value a\sb%%c becomes a b%%c after the first pass and a b%c here.
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        if (unescaped[i] == '%') {
            if (i + 1 >= unescaped.size() || unescaped[i + 1] != '%') {
                ADD_FAILURE() << "field code in " << exec;
                return {};
            }
            ++i;
        }
        command += unescaped[i];
    }
    return command;
}

bool waitForFile(const fs::path& file) {
    // Polls every 50 ms for at most 200 rounds, about 10 seconds, because gio launch may return
    // before the started program has written the marker.
    for (int i = 0; i < 200 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(file);
}

class ExecLineTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ExecLineTest, StartsExactlyTheProgramAtItsPath) {
    TemporaryFolder root;
    // The folder and the program file both carry the parameter, so each awkward character appears
    // twice in the path: once in a directory name and once after a space in the file name.
    const fs::path folder = root / GetParam();
    fs::create_directories(folder);
    const fs::path program = folder / ("run " + GetParam());
    const fs::path marker = root / "started";
    // The script only creates the marker, so its existence proves this exact file ran rather than
    // something the shell parsed out of broken quoting.
    TemporaryFolder::write(program, "#!/bin/sh\n: > '" + marker.string() + "'\n");
    // owner_all gives read, write and execute to the owner alone, which is enough for sh and gio
    // to run it.
    fs::permissions(program, fs::perms::owner_all);

    AutostartLoginItem item(root / "config", program);
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    const auto exec = entryValue(item.entryPath(), "Exec");
    ASSERT_TRUE(exec.has_value());

    const std::string command = commandLine(*exec);
    ASSERT_FALSE(command.empty());
    // std::system hands the command to /bin/sh, which applies the quoting that the Exec value
    // carries.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Exec=" << *exec;
    EXPECT_TRUE(fs::exists(marker)) << "Exec=" << *exec;

    if (desktopFileValidateInstalled()) {
        EXPECT_TRUE(validates(item.entryPath())) << "Exec=" << *exec;
    }

    // GLib looks the program up before it expands %%, so it cannot load an entry whose path
    // holds a percent sign; every other case also goes through a real desktop launcher.
    if (fs::exists("/usr/bin/gio") && GetParam().find('%') == std::string::npos) {
        // The marker from the shell run is removed first, so only the launcher's run can create it
        // again.
        fs::remove(marker);
        const std::string launch = "gio launch '" + item.entryPath().string() + "'";
        EXPECT_EQ(std::system(launch.c_str()), 0) << "Exec=" << *exec;
        EXPECT_TRUE(waitForFile(marker)) << "Exec=" << *exec;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecLineTest,
                         ::testing::Values("plain", "with space", "double\"quote", "single'quote",
                                           "back\\slash", "dollar$HOME", "back`tick`",
                                           "percent%u%%", "tab\there", "semi;colon&amp|pipe",
                                           "glob*?[x]~(y)#z<>=", "line\nbreak", "ünïcödé",
                                           "\\\\$\"`%\\"),
                         [](const auto& info) {
                             // Test names may hold only letters and digits, so every other
                             // character is dropped; the index prefix keeps the names unique, so
                             // index 1, "with space", gives path1withspace.
                             std::string name = "path" + std::to_string(info.index);
                             for (char c : info.param) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

TEST(AutostartConfigHome, FollowsTheBaseDirectoryRules) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        Environment environment;
        std::optional<fs::path> expected;
    };
    // An empty or relative XDG_CONFIG_HOME falls back to HOME/.config; when HOME is also missing,
    // empty or relative, there is no configuration home.
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}}, fs::path("/xdg")},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.config")},
        {{{"HOME", "/home/u"}}, fs::path("/home/u/.config")},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, fs::path("/home/u/.config")},
        {{{"XDG_CONFIG_HOME", "/xdg"}}, fs::path("/xdg")},
        {{{"HOME", ""}}, std::nullopt},
        {{{"HOME", "home/u"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The lookup stands in for the process environment, so these cases never change real
        // variables.
        const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
            const auto found = c.environment.find(std::string(name));
            if (found == c.environment.end()) {
                return std::nullopt;
            }
            return found->second;
        };
        EXPECT_EQ(AutostartLoginItem::configHome(lookup), c.expected)
            << ::testing::PrintToString(c.environment);
    }
}

} // namespace
} // namespace vesperlock::platform::xdg
