#include "runtime/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support.h"

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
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

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporaryOne) {
    TempDir dir;
    const auto missing = replace_file(dir / "no-such-folder" / "x.txt", "data");
    EXPECT_EQ(missing.status, FileWriteStatus::CreateFailed);
    EXPECT_FALSE(missing.error.empty());

    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "taken" / "inside");  // a folder that is not empty cannot be replaced
    const auto taken = replace_file(dir / "taken", "data");
    EXPECT_EQ(taken.status, FileWriteStatus::WriteFailed);
    EXPECT_FALSE(taken.error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace velmora::runtime
