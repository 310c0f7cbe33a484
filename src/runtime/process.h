#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::runtime {

struct SpawnResult;
// Starts the program at `path` (no search, no shell) with `args` after its name, in a process group
// of its own and with no descriptor open but its three standard streams. When the child host
// (velmora-child-host) stands beside the running executable, the program runs below it, so that
// what the program starts in a session of its own ends with it too.
SpawnResult spawn(const std::string& path, const std::vector<std::string>& args);

// The child host beside the running executable; none when there is none.
const std::optional<std::string>& child_host_path();

// A child process whose standard input and output are pipes to us (standard error is shared).
// It owns the process and its group: the destructor stops it as stop() does, and once the child has
// ended (found by stop, is_running or exit_code) whatever is left in its group is killed, so nothing
// it started outlives it. Below the child host, whatever it started elsewhere goes too.
class Child {
  public:
    enum class Stopped { Exited, Killed, KillFailed };

    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Writes `line` and a line end, whole, waiting while the pipe is full; false once the child no
    // longer reads its input, or when `stop` is requested before everything went out.
    bool write_line(std::string_view line, std::stop_token stop = {});

    // The next line of output without its line end; none when no line was complete within
    // `timeout`, when `stop` was requested (the wait wakes at once), or the output has ended.
    // A partial line waits for the next call.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout, std::stop_token stop = {});
    // The same without a time limit: waits until a line is complete, `stop` is requested or the
    // output ends.
    std::optional<std::string> read_line(std::stop_token stop);
    bool output_ended() const { return output_ended_; }

    // Lines longer than `bytes` are dropped whole, as they arrive: the reads skip them, so a child
    // that never ends its line cannot make the buffer grow without bound. 0: no limit.
    void set_line_limit(std::size_t bytes) { line_limit_ = bytes; }

    bool is_running();
    // The exit code once the child has ended; 128 + the signal number when a signal ended it.
    std::optional<int> exit_code();
    // The signal that ended the child; none while it runs or when it exited by itself.
    std::optional<int> exit_signal();
    // Waits up to `timeout` for the child to end; true once it has.
    bool wait_for_exit(std::chrono::milliseconds timeout);
    pid_t pid() const { return pid_; }

    // How many lines over the line limit the reads have dropped.
    std::size_t dropped_lines() const { return dropped_lines_; }

    // The lines the destructor writes before it waits `grace` for the child to leave by itself.
    // With none, the destructor kills the child at once.
    void set_stop_lines(std::vector<std::string> lines,
                        std::chrono::milliseconds grace = std::chrono::seconds(1));

    // Writes `lines`, closes the child's input, waits up to `grace` for it to exit, then kills its
    // group (SIGKILL, waiting up to two seconds) and reaps it.
    Stopped stop(const std::vector<std::string>& lines, std::chrono::milliseconds grace);
    Stopped stop() { return stop(stop_lines_, grace_); }

  private:
    friend SpawnResult spawn(const std::string& path, const std::vector<std::string>& args);
    Child(pid_t pid, int input, int output, bool hosted)
        : pid_(pid), input_(input), output_(output), hosted_(hosted) {}

    std::optional<std::string> read_until(std::optional<std::chrono::steady_clock::time_point> deadline,
                                          const std::stop_token& stop);
    std::optional<std::string> next_line();
    void absorb(std::string_view data);
    int wake_fd(const std::stop_token& stop);
    bool reap(bool wait);
    void close_input();
    void release();

    pid_t pid_ = -1;
    int input_ = -1;       // the child's standard input, our end
    int output_ = -1;      // the child's standard output, our end
    int wake_ = -1;        // an eventfd a stop request writes to, so a read wakes without polling
    bool hosted_ = false;  // pid_ is the child host, the program below it
    bool reaped_ = false;
    int status_ = 0;
    bool output_ended_ = false;
    std::string buffer_;
    std::size_t line_limit_ = 0;
    bool skipping_ = false;  // inside a line over the limit: everything up to its end is dropped
    std::size_t dropped_lines_ = 0;
    std::vector<std::string> stop_lines_;
    std::chrono::milliseconds grace_{0};
};

struct SpawnResult {
    std::optional<Child> child;
    std::string error;   // why the child could not be started, when it is absent
    int error_code = 0;  // its errno, 0 when no system call failed
};

}  // namespace velmora::runtime
