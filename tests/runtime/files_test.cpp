/*
 * Exercises the runtime file helpers inside a temporary folder: whole-file replacement, private
 * creation that never overwrites, in-place appends that leave either the old file or the whole
 * append, bounded whole-file reads, line reads, and keeping a copy of bad bytes beside a file.
 * Several tests end by counting the folder's entries, which shows that no temporary file stayed
 * behind. Write failures are forced in a forked child whose file-size limit is lowered. Stops come
 * either through a stop_source requested beforehand or through a helper that stops a running call
 * and hands back its result.
 */
#include "runtime/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support.h"
#include "support/endless_inputs.h"
#include "support/stoppable.h"

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempFolder;
using Status = FileWriteStatus;

// directory_iterator skips "." and "..", so a leftover temporary file beside the target raises
// this count by exactly one. It is also pointed at /proc/self/fd to count open descriptors.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits. The stat result is not checked, so a missing path gives the zeroed struct's 0.
mode_t mode_of(const fs::path& path) {
    struct stat s {};
    ::stat(path.c_str(), &s);
    return s.st_mode & 07777;
}

TEST(ReplaceFile, WritesANewFileOrReplacesTheOldOneWhole) {
    TempFolder dir;
    const fs::path file = dir / "games.pgn";
    ASSERT_TRUE(replace_file(file, "first version, rather long").ok());
    EXPECT_EQ(read_file(file), "first version, rather long");
    // The embedded NUL shows the bytes are written by length rather than as a C string, and the
    // shorter text shows no tail of the longer first version survives.
    ASSERT_TRUE(replace_file(file, std::string("second\0", 7)).ok());
    EXPECT_EQ(read_file(file), std::string("second\0", 7));
    // With no FileMode given, the replaced file is left readable and writable by its owner only.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFile, TheUsualModeKeepsTheFilesMode) {
    TempFolder dir;
    const fs::path shared = dir / "shared.txt";
    std::ofstream(shared) << "old";
    ::chmod(shared.c_str(), 0640);
    // FileMode::Usual keeps the 0640 the file already had, while FileMode::Private below narrows
    // it to 0600.
    ASSERT_TRUE(replace_file(shared, "new", FileMode::Usual).ok());
    EXPECT_EQ(read_file(shared), "new");
    EXPECT_EQ(mode_of(shared), 0640u);
    ASSERT_TRUE(replace_file(shared, "{}", FileMode::Private).ok());
    EXPECT_EQ(mode_of(shared), 0600u);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporaryOne) {
    TempFolder dir;
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "taken" / "inside");  // a folder that is not empty cannot be replaced
    struct Case {
        const char* name;
        fs::path target;
        Status replaced, appended;
    };
    // A missing parent folder fails at creation for both calls. A non-empty folder at the target
    // fails the replacement with WriteFailed but the append with CreateFailed, and both calls give
    // a non-empty error text.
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
    // Afterwards only "taken" is in the folder: the folder in the way is intact, no parent folder
    // was made, and no temporary file remains.
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(CreatePrivateFile, MakesANewFileAndNeverReplacesOne) {
    TempFolder dir;
    const fs::path db = dir / "tzq.db";
    const ::mode_t old_umask = ::umask(0);  // even a permissive umask gives 0600
    bool exists = true;
    // exists starts out true, so its false afterwards shows the call reported that no file was
    // there before.
    ASSERT_TRUE(create_private_file(db, std::string("SQLite\0", 7), &exists).ok());
    ::umask(old_umask);
    EXPECT_FALSE(exists);
    EXPECT_EQ(read_file(db), std::string("SQLite\0", 7));
    EXPECT_EQ(mode_of(db), 0600u);

    // A second creation at the same path fails with CreateFailed, sets exists, and leaves the
    // first contents untouched.
    const auto again = create_private_file(db, "other", &exists);
    EXPECT_EQ(again.status, Status::CreateFailed);
    EXPECT_TRUE(exists);
    EXPECT_EQ(read_file(db), std::string("SQLite\0", 7));

    // The out-parameter may be omitted; a missing parent folder still gives CreateFailed.
    EXPECT_EQ(create_private_file(dir / "no-such-folder" / "x", "data").status, Status::CreateFailed);
    EXPECT_EQ(entries(dir.path()), 1u);  // no temporary file is left
}

TEST(AppendToFile, KeepsTheContentAndCreatesAMissingFile) {
    TempFolder dir;
    const fs::path games = dir / "games.pgn";
    // The file does not exist yet, so this first append creates it.
    ASSERT_TRUE(append_to_file(games, "\nfirst").ok());
    EXPECT_EQ(read_file(games), "\nfirst");
    ::chmod(games.c_str(), 0644);
    // After the chmod to 0644, the append keeps both the earlier text and that mode.
    ASSERT_TRUE(append_to_file(games, "\nsecond").ok());
    EXPECT_EQ(read_file(games), "\nfirst\nsecond");
    EXPECT_EQ(mode_of(games), 0644u);

    // Through a link the file it names is changed and the link stays.
    const fs::path link = dir / "link.pgn";
    fs::create_symlink(games, link);
    ASSERT_TRUE(append_to_file(link, "\nthird").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(games), "\nfirst\nsecond\nthird");
    // The two entries are the real file and the link.
    EXPECT_EQ(entries(dir.path()), 2u);
}

// An append done in place keeps the inode, whereas putting a new file in the old one's place would
// give a different one.
ino_t inode_of(const fs::path& path) {
    struct stat s {};
    ::stat(path.c_str(), &s);
    return s.st_ino;
}

TEST(AppendToFile, AddsAtTheEndOfTheSameFileWithoutRewritingIt) {
    TempFolder dir;
    const fs::path games = dir / "games.pgn";
    const std::string old(300'000, 'o');  // more than a piece, so a rewrite would show
    std::ofstream(games, std::ios::binary) << old;
    const ino_t inode = inode_of(games);
    const std::string game(150'000, 'g');
    ASSERT_TRUE(append_to_file(games, game).ok());
    EXPECT_EQ(read_file(games), old + game);
    EXPECT_EQ(inode_of(games), inode) << "the file was replaced, not appended to";
    EXPECT_EQ(entries(dir.path()), 1u);

    // No descriptor is left open, none is inherited.
    const auto open_descriptors = [] { return entries("/proc/self/fd"); };
    const std::size_t before = open_descriptors();
    ASSERT_TRUE(append_to_file(games, "\nmore").ok());
    EXPECT_EQ(open_descriptors(), before);
}

// A file may grow only to `limit` bytes in a child process that ignores SIGXFSZ, so a write past it
// fails with EFBIG; the child's exit status tells what append_to_file answered.
int append_in_limited_child(const fs::path& file, const std::string& bytes, rlim_t limit) {
    // fork keeps the lowered limit and the ignored signal inside the child. _exit ends the child
    // without running the test framework's teardown there.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        // Only the soft limit is lowered; the hard limit read by getrlimit is kept, which an
        // unprivileged process may do.
        r.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(90);
        const auto appended = append_to_file(file, bytes);
        // Exit codes: 0 if the append succeeded, 90 if the limit could not be set, 91 for a
        // failure whose text is not EFBIG's message, and 10 plus the status value when it is, so
        // the parent also learns which stage failed.
        if (appended.ok()) ::_exit(0);
        ::_exit(appended.error == std::system_category().message(EFBIG) ? 10 + int(appended.status) : 91);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppendToFile, AFailedWriteLeavesTheFileAsItWas) {
    TempFolder dir;
    const fs::path games = dir / "games.pgn";
    const std::string old = "[Event \"old\"]\n\n1. e4 *\n";
    std::ofstream(games, std::ios::binary) << old;
    const std::string game(200'000, 'g');  // several pieces, the first ones written before the failure
    // The file may grow by 70,000 bytes, so the 200,000-byte game cannot fit; the failure must
    // come back as WriteFailed with the old bytes unchanged.
    EXPECT_EQ(append_in_limited_child(games, game, old.size() + 70'000), 10 + int(Status::WriteFailed));
    EXPECT_EQ(read_file(games), old);

    // The whole game within the limit goes in.
    EXPECT_EQ(append_in_limited_child(games, "\n1. d4 *\n", old.size() + 70'000), 0);
    EXPECT_EQ(read_file(games), old + "\n1. d4 *\n");

    // A missing file that cannot be written whole is not made.
    EXPECT_EQ(append_in_limited_child(dir / "new.pgn", game, 70'000), 10 + int(Status::WriteFailed));
    EXPECT_FALSE(fs::exists(dir / "new.pgn"));
    EXPECT_EQ(entries(dir.path()), 1u) << "a temporary file is left";
}

TEST(AppendToFile, AStopLeavesTheOldFileOrTheWholeAppend) {
    TempFolder dir;
    const fs::path games = dir / "games.pgn";
    std::ofstream(games, std::ios::binary) << "old";

    std::stop_source stopped;
    stopped.request_stop();
    // A stop requested before the call refuses the append with ECANCELED's text and writes
    // nothing.
    const auto refused = append_to_file(games, "game", stopped.get_token());
    EXPECT_EQ(refused.status, Status::WriteFailed);
    EXPECT_EQ(refused.error, std::system_category().message(ECANCELED));
    EXPECT_EQ(read_file(games), "old");
    // With the same stopped token, a missing file is not created and the call reports
    // CreateFailed.
    EXPECT_EQ(append_to_file(dir / "new.pgn", "game", stopped.get_token()).status, Status::CreateFailed);
    EXPECT_FALSE(fs::exists(dir / "new.pgn"));

    // A stop that comes while the pieces go in: all of them or none.
    const std::string big(64 << 20, 'g');
    // 64 << 20 is 64 MiB, large enough that the append is likely still running when the helper's
    // stop arrives. Either result passes, but only in whole form.
    const auto result = velmora::test::result_once_stopped<FileWriteResult>(
        [games, big](std::stop_token stop) { return append_to_file(games, big, stop); },
        std::chrono::milliseconds(1));
    ASSERT_TRUE(result) << "the append did not end after its stop";
    const std::string now = read_file(games);
    if (result->ok()) {
        // Size plus the two ends are checked instead of comparing a 64 MiB string.
        EXPECT_TRUE(now.size() == big.size() + 3 && now.starts_with("old") && now.ends_with("gg"));
    } else {
        EXPECT_EQ(now, "old");
    }

    // A pipe is no file to append to, and does not hang the call.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The FIFO has no reader; the call must report CreateFailed rather than block.
    EXPECT_EQ(append_to_file(dir / "pipe", "game").status, Status::CreateFailed);
}

TEST(ReadFile, ReadsWholeFilesUpToTheLimit) {
    TempFolder dir;
    const fs::path file = dir / "data";
    const std::string big(200'000, 'x');  // several pieces
    std::ofstream(file, std::ios::binary) << big;
    int error = -1;
    EXPECT_EQ(runtime::read_file(file, &error), big);
    EXPECT_EQ(error, 0);
    // A limit equal to the size still reads the whole file, while one byte less gives nullopt with
    // EFBIG.
    EXPECT_EQ(runtime::read_file(file, &error, {}, big.size()), big);
    EXPECT_EQ(runtime::read_file(file, &error, {}, big.size() - 1), std::nullopt);
    EXPECT_EQ(error, EFBIG);
    // A missing file gives nullopt and sets the error to ENOENT.
    EXPECT_EQ(runtime::read_file(dir / "missing", &error), std::nullopt);
    EXPECT_EQ(error, ENOENT);
}

// A plain file is read to its end whatever its length, and one that tells no length (as /proc's
// files do) is read as a pipe is.
TEST(ReadFile, PlainFilesWholeWhateverTheLengthTheyTell) {
    TempFolder dir;
    std::string pieces(9 * 1024 * 1024 + 7, '\0');
    // Cycling through 23 letters over 9 MiB plus 7 bytes means a piece that is dropped, repeated
    // or misplaced changes the contents.
    for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i] = static_cast<char>('a' + i % 23);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    // The reference copy of /proc/self/cmdline is read with an ifstream, which reads to the end
    // without relying on a reported length.
    const std::string untold((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(untold.empty());
    struct Case {
        const char* name;
        fs::path path;
        std::optional<std::string> text;
        int error;
    };
    std::ofstream(dir / "empty", std::ios::binary) << "";
    std::ofstream(dir / "pieces", std::ios::binary) << pieces;
    fs::create_directory(dir / "folder");
    // The empty file must give an empty string rather than nullopt, and a folder must give nullopt
    // with EISDIR.
    const Case cases[] = {
        {"empty", dir / "empty", "", 0},
        {"more than two pieces of the sized read", dir / "pieces", pieces, 0},
        {"a file that tells no length", "/proc/self/cmdline", untold, 0},
        {"a folder", dir / "folder", std::nullopt, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -1;
        const auto text = runtime::read_file(c.path, &error);
        EXPECT_EQ(text.has_value(), c.text.has_value());
        if (text && c.text) {
            // EXPECT_TRUE is used here so that a mismatch prints only the size, not megabytes of
            // text.
            EXPECT_TRUE(*text == *c.text) << text->size() << " bytes read";
        }
        EXPECT_EQ(error, c.error);
    }
    // A stop asked for before the read: nothing is read.
    const auto stop = std::make_unique<std::stop_source>();
    stop->request_stop();
    int error = 0;
    EXPECT_EQ(runtime::read_file(dir / "pieces", &error, stop->get_token()), std::nullopt);
    EXPECT_EQ(error, ECANCELED);
}

// A pipe whose writer stays but writes no more: the reads return once stopped.
TEST(ReadFile, AReadOfAPipeThatNeverEndsReturnsOnceStopped) {
    TempFolder dir;
    const fs::path fifo = dir / "fifo";
    // The helper holds the FIFO's writer open after writing "first\nsec", so the reader never sees
    // an end of file.
    const auto pipe = std::make_shared<test::EndlessPipe>(fifo, "first\nsec");
    ASSERT_TRUE(pipe->open());

    const auto read =
        test::result_once_stopped<std::pair<std::optional<std::string>, int>>([&](std::stop_token stop) {
            int error = 0;
            auto text = runtime::read_file(fifo, &error, stop);
            return std::pair(std::move(text), error);
        });
    ASSERT_TRUE(read) << "the read did not return";
    // After the stop, the read gives up everything it had gathered and reports ECANCELED.
    EXPECT_EQ(read->first, std::nullopt);
    EXPECT_EQ(read->second, ECANCELED);

    const auto lines = test::result_once_stopped<std::vector<std::string>>(
        [fifo, pipe](std::stop_token stop) {
            std::vector<std::string> seen;
            // This completes the earlier "sec" only from the reader's point of view; "third" has
            // no newline, so it stays an unended line.
            pipe->write("ond\nthird");
            read_lines(
                fifo,
                [&](std::string_view line) {
                    seen.emplace_back(line);
                    return true;
                },
                stop);
            return seen;
        },
        std::chrono::seconds(1));  // room for the line to be read on a busy machine
    ASSERT_TRUE(lines) << "the line reader did not return";
    // The first read took what was there before; an unended line is not handed over after a stop.
    EXPECT_EQ(*lines, (std::vector<std::string>{"ond"}));
}

TEST(ReadLines, GivesEachLineAndStopsWhenAsked) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string long_line(100'000, 'y');
    // Cases: empty text gives no lines, a last line without a newline is still given, and carriage
    // returns stay part of the line.
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without an end", "abc", {"abc"}},
        {"ended lines and an empty one", "a\n\nb\n", {"a", "", "b"}},
        {"carriage returns kept", "a\r\nb", {"a\r", "b"}},
        {"a line longer than a piece", long_line + "\nz", {long_line, "z"}},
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
        // The callback returns false after the second line (size 2 is not below 2), so "3" is
        // never given, yet read_lines still returns true.
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    // A missing file gives false without calling the callback.
    EXPECT_FALSE(read_lines(dir / "missing", [](std::string_view) { return true; }));
}

TEST(KeepBadCopy, KeepsTheBytesBesideTheFileForTheOwnerOnly) {
    TempFolder dir;
    const fs::path file = dir / "settings.json";
    // The copy is written to the path with ".bad" appended, is readable by its owner only, and a
    // later call replaces it.
    ASSERT_TRUE(keep_bad_copy(file, "{broken"));
    EXPECT_EQ(read_file(dir / "settings.json.bad"), "{broken");
    EXPECT_EQ(mode_of(dir / "settings.json.bad"), 0600u);
    ASSERT_TRUE(keep_bad_copy(file, "newer"));
    EXPECT_EQ(read_file(dir / "settings.json.bad"), "newer");
    EXPECT_FALSE(keep_bad_copy(dir / "no-such-folder" / "settings.json", "x"));
}

}  // namespace
}  // namespace velmora::runtime
