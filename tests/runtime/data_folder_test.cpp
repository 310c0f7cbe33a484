/*
 * Tests how data_file_path places a file name under a per-user data folder chosen from
 * XDG_DATA_HOME and HOME, and when it creates that folder. Each test runs inside a fresh temporary
 * folder and changes the two variables, which the fixture saves in SetUp and restores in TearDown.
 * The cases cover which variable wins, empty, relative and unset values, the fallback to the
 * current directory, absolute names, an existing folder, concurrent first calls and a folder that
 * cannot be created.
 */
#include "runtime/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;

// A temporary folder, with XDG_DATA_HOME and HOME restored to their old values afterwards.
class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmora-data-XXXXXX").string();
        // mkdtemp creates the folder and replaces the XXXXXX in place, so the pattern must be a
        // writable buffer.
        root_ = ::mkdtemp(pattern.data());
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so TearDown unsets it instead of setting it
            // to an empty value.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) set_env(name.c_str(), value);
        std::error_code ignored;
        // The error_code overload keeps a cleanup failure from throwing out of TearDown.
        fs::remove_all(root_, ignored);
    }

    static void set_env(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataFolderTest, FolderFollowsTheEnvironment) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::optional<std::string> folder;  // below the temporary root; nothing for "."
    };
    const std::string root = root_.string();
    const Case cases[] = {
        {"XDG_DATA_HOME set", root + "/xdg", root + "/home", "xdg/Velmora"},
        {"XDG_DATA_HOME with a trailing slash", root + "/xdg/", root + "/home", "xdg/Velmora"},
        {"XDG_DATA_HOME empty", "", root + "/home", "home/.local/share/Velmora"},
        {"XDG_DATA_HOME relative", "relative/xdg", root + "/home", "home/.local/share/Velmora"},
        {"XDG_DATA_HOME unset", std::nullopt, root + "/home", "home/.local/share/Velmora"},
        {"neither set", std::nullopt, std::nullopt, std::nullopt},
        {"HOME empty", std::nullopt, "", std::nullopt},
        {"HOME relative", std::nullopt, "relative/home", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what a previous case created, so the mode and existence checks see only this
        // case's result.
        fs::remove_all(root_ / "xdg");
        fs::remove_all(root_ / "home");
        set_env("XDG_DATA_HOME", c.xdg_data_home);
        set_env("HOME", c.home);

        const fs::path path = data_file_path("settings.json");
        if (!c.folder) {
            EXPECT_EQ(path, fs::path(".") / "settings.json");
            // In the fallback, nothing is created under the temporary root.
            EXPECT_TRUE(fs::is_empty(root_));
            continue;
        }
        const fs::path folder = root_ / *c.folder;
        // Both sides are normalized, so the trailing-slash case compares equal despite the extra
        // separator.
        EXPECT_EQ(path.lexically_normal(), (folder / "settings.json").lexically_normal());
        ASSERT_TRUE(fs::is_directory(folder));
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // A newly created folder gets mode 0700, access for its owner only.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_FALSE(fs::exists(path));  // only the folder is created
    }
}

TEST_F(DataFolderTest, AbsoluteNameReplacesTheFolder) {
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    EXPECT_EQ(data_file_path("/var/tmp/other.json"), fs::path("/var/tmp/other.json"));
}

TEST_F(DataFolderTest, ExistingFolderIsKeptAsItIs) {
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    const fs::path folder = root_ / "Velmora";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    std::ofstream(folder / "tzq.db") << "data";

    EXPECT_EQ(data_file_path("tzq.db"), folder / "tzq.db");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(fs::exists(folder / "tzq.db"));
}

TEST_F(DataFolderTest, ConcurrentFirstCallsAgree) {
    ::setenv("XDG_DATA_HOME", (root_ / "deep" / "er").c_str(), 1);
    std::vector<fs::path> paths(8);
    std::vector<std::thread> threads;
    for (auto& path : paths) threads.emplace_back([&path] { path = data_file_path("megadatabase.json"); });
    for (auto& thread : threads) thread.join();
    for (const auto& path : paths) EXPECT_EQ(path, root_ / "deep" / "er" / "Velmora" / "megadatabase.json");
    EXPECT_TRUE(fs::is_directory(root_ / "deep" / "er" / "Velmora"));
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedStillGivesThePath) {
    const fs::path blocker = root_ / "blocker";
    // A regular file stands where the data folder's parent should be, so the folder cannot be
    // created.
    std::ofstream(blocker) << "a file, not a folder";
    ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    // The path is still returned, and the blocking file is left as it was.
    EXPECT_EQ(data_file_path("settings.json"), blocker / "Velmora" / "settings.json");
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

}  // namespace
}  // namespace velmora::runtime
