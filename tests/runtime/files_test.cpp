#include "runtime/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t mode_of(const fs::path& path) {
    struct stat s {};
    ::stat(path.c_str(), &s);
    return s.st_mode & 07777;
}

// Nothing but the named entries: no temporary left behind.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(Files, ReplacingKeepsTheModeOrMakesItPrivate) {
    test::TempFolder folder;
    const fs::path shared = folder.path() / "shared.txt";
    std::ofstream(shared) << "old";
    ::chmod(shared.c_str(), 0640);
    ASSERT_TRUE(replace_file(shared, "new"));
    EXPECT_EQ(text_of(shared), "new");
    EXPECT_EQ(mode_of(shared), 0640u);

    const fs::path secret = folder.path() / "secret.json";
    std::ofstream(secret) << "old";
    ::chmod(secret.c_str(), 0644);
    ASSERT_TRUE(replace_file(secret, "{}", FileMode::Private));
    EXPECT_EQ(mode_of(secret), 0600u);
    EXPECT_EQ(entries(folder.path()), 2u);
}

TEST(Files, AFailedWriteLeavesTheTargetAsItWas) {
    test::TempFolder folder;
    fs::create_directory(folder.path() / "taken");
    std::ofstream(folder.path() / "taken" / "inside") << "kept";
    struct Case {
        const char* name;
        fs::path target;
        FileWriteStatus replaced, appended;
    };
    const Case cases[] = {
        {"no such folder", folder.path() / "missing" / "file.txt", FileWriteStatus::CreateFailed,
         FileWriteStatus::CreateFailed},
        {"a folder in the way", folder.path() / "taken", FileWriteStatus::WriteFailed,
         FileWriteStatus::CreateFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto replaced = replace_file(c.target, "bytes");
        EXPECT_EQ(replaced.status, c.replaced);
        EXPECT_FALSE(replaced.error.empty());
        EXPECT_EQ(append_to_file(c.target, "bytes").status, c.appended);
    }
    EXPECT_EQ(text_of(folder.path() / "taken" / "inside"), "kept");
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
    EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(Files, AppendingKeepsTheContentAndCreatesAMissingFile) {
    test::TempFolder folder;
    const fs::path games = folder.path() / "games.pgn";
    ASSERT_TRUE(append_to_file(games, "\nfirst"));
    EXPECT_EQ(text_of(games), "\nfirst");
    ASSERT_TRUE(append_to_file(games, "\nsecond"));
    EXPECT_EQ(text_of(games), "\nfirst\nsecond");

    // Through a link the file it names is changed and the link stays.
    const fs::path link = folder.path() / "link.pgn";
    fs::create_symlink(games, link);
    ASSERT_TRUE(append_to_file(link, "\nthird"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(text_of(games), "\nfirst\nsecond\nthird");
    EXPECT_EQ(entries(folder.path()), 2u);
}

}  // namespace
}  // namespace velmora::runtime
