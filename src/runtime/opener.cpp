/*
 * Hands web links and existing files to xdg-open through posix_spawnp, with no shell in between.
 * open_url first checks the address with openable_url, then launches the opener and gives it up to
 * `wait` in ended_within. ended_within polls a pidfd of the opener and an eventfd that a stop
 * request signals. An opener that ends in time is reaped there and judged by its exit code; one
 * still running, and every file opener, is left to reap_later's detached thread.
 */
#include "runtime/opener.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "runtime/url.h"
#include "text/text.h"

extern char** environ;

namespace velmora::runtime {

namespace {

// Unlike std::isalnum, the answer does not depend on the locale.
bool ascii_alnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The characters a URL may hold unescaped.
bool url_char(char c) {
    if (ascii_alnum(static_cast<unsigned char>(c))) return true;
    // A space, '"', '<', '>', '`', a control byte or any byte above 127 is outside this set, so
    // openable_url refuses it; '%' is inside, so an already escaped address passes.
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// file:// and the absolute path, every byte outside the unreserved set and '/' percent-encoded.
std::string file_url(const std::filesystem::path& absolute) {
    return "file://" + percent_encode(absolute.string(), "/");
}

// The opener's process, or the errno of why it could not start.
struct Launched {
    pid_t pid = -1;
    int error = 0;
};

Launched launch(const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener reads nothing from our standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The browser it starts may run long after us: it gets none of our descriptors.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::string program = "xdg-open";
    // The URL is one argv entry, so nothing in it is split or interpreted.
    std::vector<char*> argv{program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number rather than setting errno.
    if (rc != 0) return {-1, rc};
    return {pid, 0};
}

// The opener may wait for the program it starts; reap it without holding up the caller.
void reap_later(pid_t pid) {
    // The thread keeps only the pid and loops over EINTR until the child is reaped, so it never
    // stays a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The opener's exit code when it ends within `wait` (reaped then), else none.
std::optional<int> ended_within(pid_t pid, std::chrono::milliseconds wait, const std::stop_token& stop) {
    // A zero or negative wait skips polling; the caller then reaps later and counts the link as
    // opened.
    if (wait <= std::chrono::milliseconds::zero()) return std::nullopt;
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Without a pidfd no code is known, and the opener is treated as still running.
    if (process < 0) return std::nullopt;
    // When the eventfd cannot be made, only the pidfd is polled and a stop cannot cut the wait
    // short.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::optional<int> code;
    {
        // The block ends the callback's registration before the eventfd is closed below; a stop
        // already requested signals at once.
        std::stop_callback on_stop(stop, [wake] {
            if (wake >= 0) ::eventfd_write(wake, 1);
        });
        pollfd fds[2] = {{process, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = -1;
        do {
            ready = ::poll(fds, wake >= 0 ? 2 : 1, static_cast<int>(wait.count()));
        } while (ready < 0 && errno == EINTR);
        int status = 0;
        // waitpid runs only once the pidfd is readable, so it does not block; a child killed by
        // signal 15 gives 143.
        if (ready > 0 && (fds[0].revents & POLLIN) && ::waitpid(pid, &status, 0) == pid)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (wake >= 0) ::close(wake);
    ::close(process);
    return code;
}

}  // namespace

bool openable_url(std::string_view url) {
    std::string_view rest;
    if (text::starts_with_ignoring_case(url, "https://")) {
        // 8 and 7 are the lengths of the two prefixes, matched in any letter case.
        rest = url.substr(8);
    } else if (text::starts_with_ignoring_case(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') return false;  // no host
    for (char c : url) {
        if (!url_char(c)) return false;
    }
    return true;
}

OpenOutcome open_url(std::string_view url, std::chrono::milliseconds wait, std::stop_token stop) {
    if (!openable_url(url))
        return {false, "This link was not opened: only http and https addresses are opened."};
    const std::string address(url);
    const Launched opener = launch(address);
    if (opener.pid < 0) {
        // posix_spawnp reports ENOENT when no xdg-open is found on the search path.
        if (opener.error == ENOENT)
            return {false,
                    fmt::format("The link could not be opened: no program for opening links (xdg-open) "
                                "was found. Open {} in your browser.",
                                address)};
        return {false, fmt::format("The link could not be opened: {}. Open {} in your browser.",
                                   std::system_category().message(opener.error), address)};
    }
    const std::optional<int> code = ended_within(opener.pid, wait, stop);
    if (!code) {
        reap_later(opener.pid);
        return {true, {}};
    }
    if (*code == 0) return {true, {}};
    return {false, fmt::format("The link could not be opened: xdg-open ended with code {}. Open {} in your "
                               "browser.",
                               *code, address)};
}

bool open_file(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code form does not throw; a failed check counts as a missing file.
    if (path.empty() || !std::filesystem::exists(path, ec)) return false;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec) return false;
    const Launched opener = launch(file_url(absolute));
    if (opener.pid < 0) return false;
    reap_later(opener.pid);
    return true;
}

}  // namespace velmora::runtime
