/*
 * Tests open_url and open_file by putting a shell script named xdg-open first on PATH and reading
 * what it recorded or how it ended. FakeOpener saves PATH, writes a script that appends its
 * argument count and each argument to a record file, and restores PATH when destroyed. Tests poll
 * the record because the opener runs as a separate process. Other tests write their own scripts to
 * check URL filtering, file URLs, which descriptors the child inherits, exit codes within a wait,
 * and a stop token ending the wait.
 */
#include "runtime/opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace velmora::runtime {
namespace {

using namespace std::chrono_literals;
using test::read_file;
using testing::poll_until;

// Puts a stand-in xdg-open first on PATH; it appends its argument count and arguments to a file.
class FakeOpener {
  public:
    // PATH becomes the script's folder followed by /usr/bin and /bin, so any installed xdg-open is
    // hidden while standard tools still resolve.
    FakeOpener() {
        const char* old = std::getenv("PATH");
        old_path_ = old ? old : "";
        const auto script = dir_ / "xdg-open";
        {
            std::ofstream out(script);
            // Each value goes on its own line, so a URL passed whole shows as argc=1. Appending
            // lets several opens accumulate in call order.
            out << "#!/bin/sh\n{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; "
                   "done; } >> '"
                << record().string() << "'\n";
        }
        ::chmod(script.c_str(), 0755);
        ::setenv("PATH", (dir_.path().string() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~FakeOpener() { ::setenv("PATH", old_path_.c_str(), 1); }

    std::filesystem::path record() const { return dir_ / "record"; }
    const test::TempFolder& dir() const { return dir_; }

    // Waits for the opener to have written `expected` in all.
    bool recorded(const std::string& expected) const {
        // Compares the whole record rather than a suffix, so an extra or reordered call keeps it
        // false until poll_until gives up.
        return poll_until([&] { return read_file(record()) == expected; });
    }

  private:
    test::TempFolder dir_;
    std::string old_path_;
};

// Only http and https addresses with a host are passed on, each as one argument. Spaces, quotes,
// backticks, newlines and a leading '-' are refused, while $( ), & and ; inside the query pass
// through unchanged, so argc must still read 1.
TEST(Opener, PassesOnlyWebUrlsAsOneArgument) {
    FakeOpener opener;
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://lichess.org/training/abc", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"https://lichess.org/@/someone?a=1&b=$(id);c='x'", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/file", false},
        {"https://example.com/a b; rm -rf ~", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\nsecond", false},
        {"-https://example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"", false},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const OpenOutcome outcome = open_url(c.url);
        EXPECT_EQ(outcome.opened, c.opened);
        EXPECT_EQ(outcome.failure.empty(), c.opened) << outcome.failure;
        if (!c.opened) {
            // Every refused URL gets this same message.
            EXPECT_EQ(outcome.failure, "This link was not opened: only http and https addresses are opened.");
        }
        if (c.opened) {
            expected += "argc=1\narg=" + c.url + "\n";
            EXPECT_TRUE(opener.recorded(expected));  // one at a time, so the records keep their order
        }
    }
    // Refused URLs added nothing to the record.
    EXPECT_EQ(read_file(opener.record()), expected);
}

TEST(Opener, OpensExistingFilesAsFileUrls) {
    FakeOpener opener;
    const auto file = opener.dir() / "my game é.pgn";
    { std::ofstream(file) << "1. e4 *\n"; }
    EXPECT_TRUE(open_file(file));
    EXPECT_TRUE(
        opener.recorded("argc=1\narg=file://" + opener.dir().path().string() + "/my%20game%20%C3%A9.pgn\n"));
    EXPECT_FALSE(open_file(opener.dir() / "missing.pgn"));
    EXPECT_FALSE(open_file(""));
}

// A descriptor opened without close-on-exec must not reach the opener. The script records its pid
// and execs sleep, whose /proc fd list must then be exactly 0, 1 and 2.
TEST(Opener, TheOpenerGetsOnlyItsStandardStreams) {
    test::TempFolder dir;
    const auto script = dir / "xdg-open";
    const auto pid_file = dir / "pid";
    {
        // Becomes a program that opens nothing of its own, so its descriptors are the ones it got.
        std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pid_file.string() << ".part'\nmv '"
                              << pid_file.string() << ".part' '" << pid_file.string() << "'\nexec sleep 30\n";
    }
    ::chmod(script.c_str(), 0755);
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", (dir.path().string() + ":/usr/bin:/bin").c_str(), 1);
    const int leaked = ::open("/dev/null", O_RDONLY);  // without close-on-exec
    ASSERT_GE(leaked, 0);
    // PATH and the descriptor are restored before any ASSERT can return early.
    const bool opened = open_url("https://lichess.org/").opened;
    ::setenv("PATH", saved.c_str(), 1);
    ::close(leaked);
    ASSERT_TRUE(opened);

    // The pid is written to a .part file and then renamed, so a non-empty read is always the whole
    // pid.
    ASSERT_TRUE(poll_until([&] { return !read_file(pid_file).empty(); }));
    const std::string proc = "/proc/" + std::to_string(std::stol(read_file(pid_file)));
    const auto descriptors = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd", ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Once sleep runs (its loader's own files closed again) it holds what it was given, for good.
    ASSERT_TRUE(poll_until([&] { return read_file(proc + "/comm") == "sleep\n"; }));
    EXPECT_TRUE(poll_until(
        [&] {
            return descriptors() == std::vector<std::string>{"0", "1", "2"};
        },
        2000ms))
        << descriptors().size() << " descriptors";
    ::kill(static_cast<pid_t>(std::stol(read_file(pid_file))), SIGKILL);
}

// With PATH holding only an empty folder no opener is found, and the failure names the URL so the
// user can open it by hand.
TEST(Opener, NoOpenerOnThePathIsAFailure) {
    test::TempFolder empty;
    const test::ScopedEnv path("PATH", empty.path().string());
    const OpenOutcome outcome = open_url("https://lichess.org/");
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.failure,
              "The link could not be opened: no program for opening links (xdg-open) was found. Open "
              "https://lichess.org/ in your browser.");
}

// An opener that ends within the wait is judged by its exit code; one still running counts as opened.
TEST(Opener, AnOpenerThatFailsAtOnceIsTold) {
    struct Case {
        const char* name;
        std::string script;
        std::chrono::milliseconds wait;
        bool opened;
        std::string failure;
    };
    const Case cases[] = {
        {"no browser to hand it to", "exit 3", 5000ms, false,
         "The link could not be opened: xdg-open ended with code 3. Open https://lichess.org/ in your "
         "browser."},
        {"handed on", "exit 0", 5000ms, true, ""},
        {"still running", "exec sleep 2", 200ms, true, ""},
        {"not waited for", "exit 3", 0ms, true, ""},
    };
    test::TempFolder openers;  // kept to the end: an opener not waited for may start after its case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = openers / c.name;
        std::filesystem::create_directory(dir);
        test::write_file(dir / "xdg-open", "#!/bin/sh\n" + c.script + "\n");
        ::chmod((dir / "xdg-open").c_str(), 0755);
        // Each case gets its own folder and PATH, so the scripts cannot collide.
        const test::ScopedEnv path("PATH", dir.string() + ":/usr/bin:/bin");
        const auto started = std::chrono::steady_clock::now();
        const OpenOutcome outcome = open_url("https://lichess.org/", c.wait);
        EXPECT_EQ(outcome.opened, c.opened);
        EXPECT_EQ(outcome.failure, c.failure);
        // Allows 3 s beyond the wait for starting the shell. The 0 ms case reports opened without
        // ever learning the exit code.
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.wait + 3000ms);
    }
}

// The opener sleeps 5 s inside a 60 s wait. A stop after 200 ms must end the wait early, well
// under 4 s, with the link still counted as opened.
TEST(Opener, AStopEndsTheWaitForTheOpener) {
    test::TempFolder dir;
    test::write_file(dir / "xdg-open", "#!/bin/sh\nexec sleep 5\n");
    ::chmod((dir / "xdg-open").c_str(), 0755);
    const test::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    const auto stop = std::make_unique<std::stop_source>();
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop->request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const OpenOutcome outcome = open_url("https://lichess.org/", 60000ms, stop->get_token());
    stopper.join();
    EXPECT_TRUE(outcome.opened);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << "the wait outlasted the stop";
}

}  // namespace
}  // namespace velmora::runtime
