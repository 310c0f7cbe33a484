#include "runtime/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support.h"

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using Status = FileWriteStatus;

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

mode_t mode_of(const fs::path& path) {
    struct stat s {};
    ::stat(path.c_str(), &s);
    return s.st_mode & 07777;
}

TEST(ReplaceFile, WritesANewFileOrReplacesTheOldOneWhole) {
    TempDir dir;
    const fs::path file = dir / "games.pgn";
    ASSERT_TRUE(replace_file(file, "first version, rather long").ok());
    EXPECT_EQ(read_file(file), "first version, rather long");
    ASSERT_TRUE(replace_file(file, std::string("second\0", 7)).ok());
    EXPECT_EQ(read_file(file), std::string("second\0", 7));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFile, TheUsualModeKeepsTheFilesMode) {
    TempDir dir;
    const fs::path shared = dir / "shared.txt";
    std::ofstream(shared) << "old";
    ::chmod(shared.c_str(), 0640);
    ASSERT_TRUE(replace_file(shared, "new", FileMode::Usual).ok());
    EXPECT_EQ(read_file(shared), "new");
    EXPECT_EQ(mode_of(shared), 0640u);
    ASSERT_TRUE(replace_file(shared, "{}", FileMode::Private).ok());
    EXPECT_EQ(mode_of(shared), 0600u);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporaryOne) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "taken" / "inside");  // a folder that is not empty cannot be replaced
    struct Case {
        const char* name;
        fs::path target;
        Status replaced, appended;
    };
    const Case cases[] = {
        {"no such folder", dir / "no-such-folder" / "x.txt", Status::CreateFailed, Status::CreateFailed},
        {"a folder in the way", dir / "taken", Status::WriteFailed, Status::CreateFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto replaced = replace_file(c.target, "data");
        EXPECT_EQ(replaced.status, c.replaced);
        EXPECT_FALSE(replaced.error.empty());
        const auto appended = append_to_file(c.target, "data");
        EXPECT_EQ(appended.status, c.appended);
        EXPECT_FALSE(appended.error.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(CreatePrivateFile, MakesANewFileAndNeverReplacesOne) {
    TempDir dir;
    const fs::path db = dir / "tzq.db";
    const ::mode_t old_umask = ::umask(0);  // even a permissive umask gives 0600
    bool exists = true;
    ASSERT_TRUE(create_private_file(db, std::string("SQLite\0", 7), &exists).ok());
    ::umask(old_umask);
    EXPECT_FALSE(exists);
    EXPECT_EQ(read_file(db), std::string("SQLite\0", 7));
    EXPECT_EQ(mode_of(db), 0600u);

    const auto again = create_private_file(db, "other", &exists);
    EXPECT_EQ(again.status, Status::CreateFailed);
    EXPECT_TRUE(exists);
    EXPECT_EQ(read_file(db), std::string("SQLite\0", 7));

    EXPECT_EQ(create_private_file(dir / "no-such-folder" / "x", "data").status, Status::CreateFailed);
    EXPECT_EQ(entries(dir.path()), 1u);  // no temporary file is left
}

TEST(AppendToFile, KeepsTheContentAndCreatesAMissingFile) {
    TempDir dir;
    const fs::path games = dir / "games.pgn";
    ASSERT_TRUE(append_to_file(games, "\nfirst").ok());
    EXPECT_EQ(read_file(games), "\nfirst");
    ::chmod(games.c_str(), 0644);
    ASSERT_TRUE(append_to_file(games, "\nsecond").ok());
    EXPECT_EQ(read_file(games), "\nfirst\nsecond");
    EXPECT_EQ(mode_of(games), 0644u);

    // Through a link the file it names is changed and the link stays.
    const fs::path link = dir / "link.pgn";
    fs::create_symlink(games, link);
    ASSERT_TRUE(append_to_file(link, "\nthird").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(games), "\nfirst\nsecond\nthird");
    EXPECT_EQ(entries(dir.path()), 2u);
}

}  // namespace
}  // namespace velmora::runtime
