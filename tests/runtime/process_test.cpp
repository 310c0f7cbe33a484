#include "runtime/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace velmora::runtime {
namespace {

using namespace std::chrono_literals;
using testing::poll_until;

constexpr const char* kStockfish = "/usr/games/stockfish";

Child start(const std::string& path, const std::vector<std::string>& args) {
    auto r = spawn(path, args);
    if (!r.child) ADD_FAILURE() << r.error;
    return std::move(*r.child);
}

// Reads until a line contains `word`; false on a time-out or the end of the output.
bool read_until(Child& child, const std::string& word) {
    while (auto line = child.read_line(7s)) {
        if (line->find(word) != std::string::npos) return true;
    }
    return false;
}

bool gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}  // exited and reaped

// Ended: no such process, or one that only waits to be reaped by whoever adopted it.
bool ended(pid_t pid) {
    const std::string stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    return stat.empty() || (name_end != std::string::npos && stat.compare(name_end, 3, ") Z") == 0);
}

std::vector<std::string> open_descriptors(pid_t pid) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Process, TalksUciWithStockfishAndStopsIt) {
    if (!std::filesystem::exists(kStockfish)) GTEST_SKIP() << kStockfish << " is not installed";
    Child engine = start(kStockfish, {});
    ASSERT_TRUE(engine.write_line("uci"));
    EXPECT_TRUE(read_until(engine, "uciok"));
    ASSERT_TRUE(engine.write_line("isready"));
    EXPECT_TRUE(read_until(engine, "readyok"));
    EXPECT_EQ(engine.stop({"stop", "quit"}, 1s), Child::Stopped::Exited);
    EXPECT_FALSE(engine.is_running());
    EXPECT_EQ(engine.exit_code(), 0);
}

TEST(Process, ChildThatIgnoresQuitIsKilled) {
    Child stubborn = start("/bin/sh", {"-c", "trap '' TERM INT HUP; exec sleep 30"});
    EXPECT_EQ(stubborn.stop({"stop", "quit"}, 1s), Child::Stopped::Killed);
    EXPECT_FALSE(stubborn.is_running());
    EXPECT_EQ(stubborn.exit_code(), 128 + SIGKILL);
    EXPECT_TRUE(gone(stubborn.pid()));
}

TEST(Process, DestructorSendsTheStopLinesThenKillsAndReaps) {
    test::TempFolder dir;
    pid_t polite = 0;
    pid_t stubborn = 0;
    {
        // Writes what it was told before it leaves by itself.
        Child child =
            start("/bin/sh", {"-c", "read a; read b; echo \"$a $b\" > \"$0\"", (dir / "said").string()});
        child.set_stop_lines({"stop", "quit"}, 5s);
        polite = child.pid();
        Child other = start("/bin/sleep", {"30"});
        stubborn = other.pid();
    }
    EXPECT_EQ(test::read_file(dir / "said"), "stop quit\n");
    EXPECT_TRUE(gone(polite));
    EXPECT_TRUE(gone(stubborn));
}

// A launcher script that starts the real program as a child of its own and ignores every request
// to end: stopping the launcher ends what it started too.
TEST(Process, StoppingALauncherEndsWhatItStarted) {
    for (const bool by_destructor : {false, true}) {
        SCOPED_TRACE(by_destructor ? "destructor" : "stop");
        pid_t launcher = 0;
        std::optional<std::string> started;
        {
            Child child = start("/bin/sh", {"-c", "trap '' TERM INT HUP; sleep 300 & echo $!; wait; wait"});
            launcher = child.pid();
            started = child.read_line(10s);
            ASSERT_TRUE(started);
            child.set_stop_lines({"stop", "quit"}, 200ms);
            if (!by_destructor) {
                EXPECT_EQ(child.stop(), Child::Stopped::Killed);
            }
        }
        const pid_t engine = static_cast<pid_t>(std::stol(*started));
        EXPECT_TRUE(gone(launcher));
        EXPECT_TRUE(poll_until([&] { return ended(engine); })) << "pid " << engine << " is still running";
    }
}

// A launcher that exits when asked but leaves its child behind: the child goes with it.
TEST(Process, WhatAnEndedChildLeftInItsGroupIsKilled) {
    Child child = start("/bin/sh", {"-c", "sleep 300 & echo $!; read line; exit 0"});
    const auto started = child.read_line(10s);
    ASSERT_TRUE(started);
    EXPECT_EQ(child.stop({"quit"}, 10s), Child::Stopped::Exited);
    EXPECT_EQ(child.exit_code(), 0);
    const pid_t left = static_cast<pid_t>(std::stol(*started));
    EXPECT_TRUE(poll_until([&] { return ended(left); })) << "pid " << left << " is still running";
}

// The session of a process, as /proc tells it; 0 once it is gone.
pid_t session_of(pid_t pid) {
    const std::string stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    char state = 0;
    long parent = 0, group = 0, session = 0;
    if (name_end == std::string::npos ||
        std::sscanf(stat.c_str() + name_end + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4)
        return 0;
    return static_cast<pid_t>(session);
}

// A child that starts a process in a session of its own (out of reach of any group kill) ends it
// too, whether the child leaves by itself, is killed, or goes with its owner; the process no longer
// holds our standard error open.
TEST(Process, WhatAChildStartedInASessionOfItsOwnEndsWithIt) {
    ASSERT_TRUE(child_host_path()) << "velmora-child-host is not beside the test program";
    const std::string escape = "setsid sh -c 'echo $$; exec sleep 300' & ";
    struct Case {
        const char* name;
        std::string script;
        std::optional<Child::Stopped> stopped;  // none: the destructor stops it
    };
    const Case cases[] = {
        {"leaves when asked", escape + "read line; exit 0", Child::Stopped::Exited},
        {"ignores quit", "trap '' TERM INT HUP; " + escape + "exec sleep 300", Child::Stopped::Killed},
        {"left by a parent that ended", "(" + escape + ") ; read line; exit 0", Child::Stopped::Exited},
        {"dropped", escape + "read line; exit 0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t escaped = 0;
        {
            Child child = start("/bin/sh", {"-c", c.script});
            child.set_stop_lines({"quit"}, 300ms);
            const auto line = child.read_line(10s);
            ASSERT_TRUE(line);
            escaped = static_cast<pid_t>(std::stol(*line));
            ASSERT_TRUE(poll_until([&] { return session_of(escaped) == escaped; }));
            EXPECT_NE(session_of(escaped), session_of(child.pid()));
            if (c.stopped) {
                EXPECT_EQ(child.stop(), *c.stopped);
            }
        }
        EXPECT_TRUE(poll_until([&] { return ended(escaped); })) << "pid " << escaped << " is still running";
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(escaped) + "/fd/2"));
    }
}

// The host is invisible to the owner: exit codes and signals are the program's own, and a program
// that cannot start says why, as without a host.
TEST(Process, TheHostPassesOnTheProgramsEnd) {
    ASSERT_TRUE(child_host_path()) << "velmora-child-host is not beside the test program";
    Child exits = start("/bin/sh", {"-c", "exit 7"});
    ASSERT_TRUE(exits.wait_for_exit(10s));
    EXPECT_EQ(exits.exit_code(), 7);
    EXPECT_EQ(exits.exit_signal(), std::nullopt);
    Child crashes = start("/bin/sh", {"-c", "kill -SEGV $$"});
    ASSERT_TRUE(crashes.wait_for_exit(10s));
    EXPECT_EQ(crashes.exit_signal(), SIGSEGV);
    EXPECT_EQ(crashes.exit_code(), 128 + SIGSEGV);
    const auto missing = spawn("/nonexistent/engine", {});
    EXPECT_FALSE(missing.child);
    EXPECT_EQ(missing.error_code, ENOENT);
}

TEST(Process, AChildHoldsOnlyItsStandardStreams) {
    // Descriptors opened without close-on-exec, as a library might.
    const int leaked_file = ::open("/dev/null", O_RDONLY);
    int leaked_pipe[2] = {-1, -1};
    ASSERT_GE(leaked_file, 0);
    ASSERT_EQ(::pipe(leaked_pipe), 0);
    Child child = start("/bin/cat", {});
    ASSERT_TRUE(child.write_line("ready"));
    EXPECT_EQ(child.read_line(10s), "ready");  // cat is running its own code by now
    EXPECT_EQ(open_descriptors(child.pid()), (std::vector<std::string>{"0", "1", "2"}));
    ::close(leaked_file);
    ::close(leaked_pipe[0]);
    ::close(leaked_pipe[1]);
}

TEST(Process, StartFailuresSayWhy) {
    test::TempFolder dir;
    const auto plain = dir / "not-a-program";
    { std::ofstream(plain) << "text\n"; }
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"/nonexistent/engine", "/nonexistent/engine: No such file or directory"},
        {dir.path().string(), dir.path().string() + ": Permission denied"},
        {plain.string(), plain.string() + ": Permission denied"},
        {"", "no program given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = spawn(c.path, {});
        EXPECT_FALSE(r.child.has_value());
        EXPECT_EQ(r.error, c.reason);
    }
}

TEST(Process, ArgumentsArriveVerbatimWithoutAShell) {
    Child child = start("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "; rm -rf x", "$HOME", "'q'"});
    EXPECT_EQ(child.read_line(10s), "a b|; rm -rf x|$HOME|'q'|");  // a last line without its line end
    EXPECT_EQ(child.read_line(10s), std::nullopt);
    EXPECT_TRUE(child.output_ended());
}

TEST(Process, ReadLineWaitsForWholeLinesAndTimesOut) {
    Child child =
        start("/bin/sh", {"-c", "printf abc; read x; printf 'def\\r\\nsecond\\n'; echo \"got $x\"; exit 3"});
    EXPECT_EQ(child.read_line(20ms), std::nullopt);  // only "abc" so far: kept for later
    EXPECT_FALSE(child.output_ended());
    ASSERT_TRUE(child.write_line("hello"));
    EXPECT_EQ(child.read_line(10s), "abcdef");
    EXPECT_EQ(child.read_line(10s), "second");
    EXPECT_EQ(child.read_line(10s), "got hello");
    EXPECT_EQ(child.read_line(10s), std::nullopt);
    EXPECT_TRUE(child.output_ended());
    EXPECT_TRUE(poll_until([&] { return !child.is_running(); }));
    EXPECT_EQ(child.exit_code(), 3);
}

TEST(Process, ReadLineWakesOnAStopRequestAndKeepsWhatCameSoFar) {
    // The child writes half a line, then waits for input that only comes after the stop.
    Child child = start("/bin/sh", {"-c", "printf 'half'; read x; echo \" line $x\""});
    using Clock = std::chrono::steady_clock;
    for (bool limited : {true, false}) {
        SCOPED_TRACE(limited ? "with a time limit" : "without a time limit");
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(30ms);
            stop.request_stop();
        });
        const auto started = Clock::now();
        const auto line =
            limited ? child.read_line(10min, stop.get_token()) : child.read_line(stop.get_token());
        stopper.join();
        EXPECT_EQ(line, std::nullopt);
        EXPECT_LT(Clock::now() - started, 5min);  // woken by the stop, not by the limit
        EXPECT_FALSE(child.output_ended());
        EXPECT_EQ(child.read_line(0ms, stop.get_token()), std::nullopt);  // stopped: returns at once
    }
    ASSERT_TRUE(child.write_line("done"));
    std::stop_source fresh;  // an older token's wake does not end this read
    EXPECT_EQ(child.read_line(fresh.get_token()), "half line done");
}

TEST(Process, WritingToAChildThatHasLeftFailsQuietly) {
    Child child = start("/bin/true", {});
    ASSERT_TRUE(poll_until([&] { return !child.is_running(); }));
    EXPECT_FALSE(child.write_line("position startpos"));  // no SIGPIPE takes the test down
    EXPECT_EQ(child.stop({"quit"}, 1s), Child::Stopped::Exited);
}

TEST(Process, LinesOverTheLimitAreDroppedWhole) {
    // 200 kB without a line end, a short line, 70 kB ended at once, then the last short line.
    Child child =
        start("/bin/sh", {"-c",
                          "i=0; while [ $i -lt 20000 ]; do printf 'abcdefghij'; i=$((i+1)); done; "
                          "printf '\\nkept\\n'; i=0; while [ $i -lt 7000 ]; do printf '0123456789'; "
                          "i=$((i+1)); done; printf '\\nlast\\n'"});
    child.set_line_limit(64 * 1024);
    EXPECT_EQ(child.read_line(30s), "kept");
    EXPECT_EQ(child.read_line(30s), "last");
    EXPECT_EQ(child.read_line(30s), std::nullopt);
    EXPECT_TRUE(child.output_ended());
}

TEST(Process, AWriteToAChildThatDoesNotReadWakesOnAStopRequest) {
    Child deaf = start("/bin/sh", {"-c", "trap '' TERM INT HUP; exec sleep 30"});
    const std::string big(1 << 20, 'x');  // more than the pipe holds
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(30ms);
        stop.request_stop();
    });
    EXPECT_FALSE(deaf.write_line(big, stop.get_token()));
    stopper.join();
    // The stop lines find the pipe full: the child is killed instead of waited on.
    EXPECT_EQ(deaf.stop({"stop", "quit"}, 100ms), Child::Stopped::Killed);
}

}  // namespace
}  // namespace velmora::runtime
