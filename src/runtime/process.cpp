#include "runtime/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include <fmt/format.h>

extern char** environ;

namespace velmora::runtime {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void signal_fd(int fd) {
    const std::uint64_t one = 1;
    if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) return;  // a full counter wakes all the same
}

void drain_fd(int fd) {
    std::uint64_t count = 0;
    if (::read(fd, &count, sizeof count) < 0) return;  // nothing was left
}

enum class Wait { ForRoom, Never };

// Writes everything to the non-blocking `fd`; a reader that has gone away gives false instead of
// killing us with SIGPIPE. A full pipe is waited out (waking on `wake`, which a stop request
// signals) or, with Wait::Never, gives false.
bool write_all(int fd, std::string_view data, Wait wait, int wake, const std::stop_token& stop) {
    sigset_t pipe_signal;
    sigset_t old_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    bool ok = true;
    bool broken = false;
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n >= 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN && wait == Wait::ForRoom && !stop.stop_requested()) {
            pollfd p[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
            if (::poll(p, wake >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
                ok = false;
                break;
            }
            if (wake >= 0 && (p[1].revents & POLLIN)) drain_fd(wake);
            continue;  // room, a broken pipe (the write says which) or a wake
        }
        broken = errno == EPIPE;
        ok = false;
        break;
    }
    if (broken && !was_pending) {
        timespec zero{};
        sigtimedwait(&pipe_signal, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return ok;
}

// How long a killed child may take to end; on a busy machine it can take a while.
constexpr milliseconds kKilledWait{2000};

// A killed child that did not end within the wait (a machine far too busy, a process stuck in the
// kernel) is reaped by a thread of its own once it ends, so it never stays behind as a zombie.
void reap_later(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::optional<std::string> take_line(std::string& buffer) {
    auto end = buffer.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

namespace {

SpawnResult start_failure(const std::string& path, int error) {
    return {std::nullopt, fmt::format("{}: {}", path, std::strerror(error)), error};
}

// The host's report on its start of the program: 0 when it runs, else the errno of the failure.
int read_host_report(int fd) {
    int error = 0;
    std::size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&error);
    while (got < sizeof error) {
        const ssize_t n = ::read(fd, bytes + got, sizeof error - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A host that ended before it could say anything did not start the program.
    return got == sizeof error ? error : got == 0 ? 0 : EIO;
}

}  // namespace

const std::optional<std::string>& child_host_path() {
    static const std::optional<std::string> path = []() -> std::optional<std::string> {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::nullopt;
        std::string host = (self.parent_path() / "velmora-child-host").string();
        if (::access(host.c_str(), X_OK) != 0) return std::nullopt;
        return host;
    }();
    return path;
}

SpawnResult spawn(const std::string& path, const std::vector<std::string>& args) {
    if (path.empty()) return {std::nullopt, "no program given"};
    const std::optional<std::string>& host = child_host_path();
    int in[2];                 // child reads in[0]
    int out[2];                // child writes out[1]
    int report[2] = {-1, -1};  // the host writes report[1]
    if (::pipe2(in, O_CLOEXEC) != 0) return start_failure(path, errno);
    if (::pipe2(out, O_CLOEXEC) != 0) {
        int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        return start_failure(path, e);
    }
    if (host && ::pipe2(report, O_CLOEXEC) != 0) {
        int e = errno;
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return start_failure(path, e);
    }

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, out[1], STDOUT_FILENO);
    if (host) posix_spawn_file_actions_adddup2(&setup.actions, report[1], STDERR_FILENO + 1);
    // Only the three standard streams go to the child, whatever a library opened without O_CLOEXEC
    // (and the host's report, which it keeps from the program).
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + (host ? 2 : 1));
    // The child starts with no blocked signals and the default SIGPIPE, whatever this thread has.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    // A process group of its own, so that a kill reaches whatever a launcher script started.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    argv.reserve(args.size() + 3);
    if (host) argv.push_back(const_cast<char*>(host->c_str()));
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const char* program = host ? host->c_str() : path.c_str();
    int rc = posix_spawn(&pid, program, &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(in[0]);
    ::close(out[1]);
    if (host) ::close(report[1]);
    if (rc == 0 && host) {
        rc = read_host_report(report[0]);
        if (rc != 0) {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (host) ::close(report[0]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return start_failure(path, rc);
    }
    // Writes wait in poll, where a stop request can reach them.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    return {Child(pid, in[1], out[0], host.has_value()), {}};
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      wake_(std::exchange(other.wake_, -1)),
      hosted_(other.hosted_),
      reaped_(other.reaped_),
      status_(other.status_),
      output_ended_(other.output_ended_),
      buffer_(std::move(other.buffer_)),
      line_limit_(other.line_limit_),
      skipping_(other.skipping_),
      dropped_lines_(other.dropped_lines_),
      stop_lines_(std::move(other.stop_lines_)),
      grace_(other.grace_) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
        input_ = std::exchange(other.input_, -1);
        output_ = std::exchange(other.output_, -1);
        wake_ = std::exchange(other.wake_, -1);
        hosted_ = other.hosted_;
        reaped_ = other.reaped_;
        status_ = other.status_;
        output_ended_ = other.output_ended_;
        buffer_ = std::move(other.buffer_);
        line_limit_ = other.line_limit_;
        skipping_ = other.skipping_;
        dropped_lines_ = other.dropped_lines_;
        stop_lines_ = std::move(other.stop_lines_);
        grace_ = other.grace_;
    }
    return *this;
}

Child::~Child() {
    release();
}

void Child::release() {
    if (pid_ > 0 && !reaped_) stop();
    if (pid_ > 0 && !reaped_) reap_later(pid_);
    close_fd(input_);
    close_fd(output_);
    close_fd(wake_);
    pid_ = -1;
}

bool Child::write_line(std::string_view line, std::stop_token stop) {
    if (input_ < 0 || stop.stop_requested()) return false;
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole.push_back('\n');
    const int wake = wake_fd(stop);
    std::stop_callback on_stop(stop, [wake] { signal_fd(wake); });
    return write_all(input_, whole, Wait::ForRoom, wake, stop);
}

std::optional<std::string> Child::read_line(milliseconds timeout, std::stop_token stop) {
    return read_until(Clock::now() + timeout, stop);
}

std::optional<std::string> Child::read_line(std::stop_token stop) {
    return read_until(std::nullopt, stop);
}

// The eventfd a stop request of `stop` signals; -1 when no stop can come.
int Child::wake_fd(const std::stop_token& stop) {
    if (!stop.stop_possible()) return -1;
    if (wake_ < 0) wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return wake_;
}

// The next whole line of the buffer that is within the limit.
std::optional<std::string> Child::next_line() {
    while (auto line = take_line(buffer_)) {
        if (line_limit_ == 0 || line->size() <= line_limit_) return line;
        ++dropped_lines_;
    }
    if (line_limit_ != 0 && buffer_.size() > line_limit_) {
        buffer_.clear();
        skipping_ = true;
        ++dropped_lines_;
    }
    return std::nullopt;
}

void Child::absorb(std::string_view data) {
    if (skipping_) {
        const auto end = data.find('\n');
        if (end == std::string_view::npos) return;
        data.remove_prefix(end + 1);
        skipping_ = false;
    }
    buffer_.append(data);
}

std::optional<std::string> Child::read_until(std::optional<Clock::time_point> deadline,
                                             const std::stop_token& stop) {
    if (auto line = next_line()) return line;
    if (stop.stop_requested()) return std::nullopt;
    const int wake = wake_fd(stop);
    std::stop_callback on_stop(stop, [wake] { signal_fd(wake); });
    while (!output_ended_ && output_ >= 0) {
        int wait_ms = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<milliseconds>(*deadline - Clock::now());
            wait_ms = static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
        }
        pollfd p[2] = {{output_, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = ::poll(p, wake >= 0 ? 2 : 1, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        if (wake >= 0 && (p[1].revents & POLLIN)) {
            drain_fd(wake);  // it may also hold the wake of an older token
            if (stop.stop_requested()) return std::nullopt;
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        char chunk[4096];
        ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            output_ended_ = true;
            break;
        }
        absorb(std::string_view(chunk, static_cast<std::size_t>(n)));
        if (auto line = next_line()) return line;
    }
    if (buffer_.empty()) return std::nullopt;
    // The output ended without a final line end: what is left is the last line.
    std::string last = std::move(buffer_);
    buffer_.clear();
    if (!last.empty() && last.back() == '\r') last.pop_back();
    return last;
}

bool Child::reap(bool wait) {
    if (reaped_) return true;
    if (pid_ <= 0) return false;
    // Looked at without reaping first: while the child is a zombie its group id cannot be reused,
    // so the kill below reaches only what it left behind.
    siginfo_t info{};
    for (;;) {
        info.si_pid = 0;
        const int r =
            ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | (wait ? 0 : WNOHANG));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || info.si_pid != pid_) return false;
        break;
    }
    ::kill(-pid_, SIGKILL);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r != pid_) return false;
        reaped_ = true;
        status_ = status;
        return true;
    }
}

bool Child::is_running() {
    return pid_ > 0 && !reap(false);
}

std::optional<int> Child::exit_code() {
    if (!reap(false)) return std::nullopt;
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return std::nullopt;
}

std::optional<int> Child::exit_signal() {
    if (!reap(false) || !WIFSIGNALED(status_)) return std::nullopt;
    return WTERMSIG(status_);
}

bool Child::wait_for_exit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!reap(false)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

void Child::close_input() {
    close_fd(input_);
}

void Child::set_stop_lines(std::vector<std::string> lines, milliseconds grace) {
    stop_lines_ = std::move(lines);
    grace_ = grace;
}

Child::Stopped Child::stop(const std::vector<std::string>& lines, milliseconds grace) {
    if (pid_ <= 0 || reap(false)) return Stopped::Exited;
    // A child that does not read its input gets no stop lines: a full pipe is not waited for.
    for (const auto& line : lines) {
        std::string whole(line);
        whole.push_back('\n');
        if (input_ < 0 || !write_all(input_, whole, Wait::Never, -1, {})) break;
    }
    close_input();
    if (wait_for_exit(grace)) return Stopped::Exited;
    // The host ends the program and everything it started, wherever that went; the group kill
    // after it is for a host that cannot.
    if (hosted_ && ::kill(pid_, SIGTERM) == 0 && wait_for_exit(kKilledWait)) return Stopped::Killed;
    if (::kill(-pid_, SIGKILL) != 0 && errno != ESRCH) return Stopped::KillFailed;
    return wait_for_exit(kKilledWait) ? Stopped::Killed : Stopped::KillFailed;
}

}  // namespace velmora::runtime
