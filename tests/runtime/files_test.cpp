#include "runtime/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support.h"
#include "support/endless_inputs.h"
#include "support/stoppable.h"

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

TEST(ReadFile, ReadsWholeFilesUpToTheLimit) {
    TempDir dir;
    const fs::path file = dir / "data";
    const std::string big(200'000, 'x');  // several pieces
    std::ofstream(file, std::ios::binary) << big;
    int error = -1;
    EXPECT_EQ(runtime::read_file(file, &error), big);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(runtime::read_file(file, &error, {}, big.size()), big);
    EXPECT_EQ(runtime::read_file(file, &error, {}, big.size() - 1), std::nullopt);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(runtime::read_file(dir / "missing", &error), std::nullopt);
    EXPECT_EQ(error, ENOENT);
}

// A pipe whose writer stays but writes no more: the reads return once stopped.
TEST(ReadFile, AReadOfAPipeThatNeverEndsReturnsOnceStopped) {
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    const auto pipe = std::make_shared<test::EndlessPipe>(fifo, "first\nsec");
    ASSERT_TRUE(pipe->open());

    const auto read =
        test::result_once_stopped<std::pair<std::optional<std::string>, int>>([&](std::stop_token stop) {
            int error = 0;
            auto text = runtime::read_file(fifo, &error, stop);
            return std::pair(std::move(text), error);
        });
    ASSERT_TRUE(read) << "the read did not return";
    EXPECT_EQ(read->first, std::nullopt);
    EXPECT_EQ(read->second, ECANCELED);

    const auto lines =
        test::result_once_stopped<std::vector<std::string>>([fifo, pipe](std::stop_token stop) {
            std::vector<std::string> seen;
            pipe->write("ond\nthird");
            read_lines(
                fifo,
                [&](std::string_view line) {
                    seen.emplace_back(line);
                    return true;
                },
                stop);
            return seen;
        });
    ASSERT_TRUE(lines) << "the line reader did not return";
    // The first read took what was there before; an unended line is not handed over after a stop.
    EXPECT_EQ(*lines, (std::vector<std::string>{"ond"}));
}

TEST(ReadLines, GivesEachLineAndStopsWhenAsked) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without an end", "abc", {"abc"}},
        {"ended lines and an empty one", "a\n\nb\n", {"a", "", "b"}},
        {"carriage returns kept", "a\r\nb", {"a\r", "b"}},
        {"a line longer than a piece", std::string(100'000, 'y') + "\nz", {std::string(100'000, 'y'), "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "lines";
        std::ofstream(file, std::ios::binary) << c.text;
        std::vector<std::string> seen;
        EXPECT_TRUE(read_lines(file, [&](std::string_view line) {
            seen.emplace_back(line);
            return true;
        }));
        EXPECT_EQ(seen, c.lines);
    }
    std::ofstream(dir / "lines", std::ios::binary) << "1\n2\n3\n";
    std::vector<std::string> seen;
    EXPECT_TRUE(read_lines(dir / "lines", [&](std::string_view line) {
        seen.emplace_back(line);
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(read_lines(dir / "missing", [](std::string_view) { return true; }));
}

TEST(KeepBadCopy, KeepsTheBytesBesideTheFileForTheOwnerOnly) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    ASSERT_TRUE(keep_bad_copy(file, "{broken"));
    EXPECT_EQ(read_file(dir / "settings.json.bad"), "{broken");
    EXPECT_EQ(mode_of(dir / "settings.json.bad"), 0600u);
    ASSERT_TRUE(keep_bad_copy(file, "newer"));
    EXPECT_EQ(read_file(dir / "settings.json.bad"), "newer");
    EXPECT_FALSE(keep_bad_copy(dir / "no-such-folder" / "settings.json", "x"));
}

}  // namespace
}  // namespace velmora::runtime
