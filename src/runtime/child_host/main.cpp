// velmora-child-host PROGRAM [ARGUMENTS...]
//
// Stands between the program and a child it starts (runtime::spawn), so that nothing the child starts
// outlives it: a process that leaves the child's process group or session (setsid) cannot be reached
// by a group kill, but as a child subreaper this host adopts every such descendant once its parent has
// gone, and kills them all when the child ends, when it is asked to end (SIGTERM, SIGHUP, SIGINT) or
// when the program that started it is gone.
//
// The child gets the host's standard streams, its process group and no other descriptor. Descriptor
// 3 reports the start: closed without a word when the child runs, or the errno of the failed start.
// The host then leaves with the child's own end: its exit code, or the signal that ended it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

constexpr int kStatusFd = 3;
// How often the host looks whether the program that started it is still there.
constexpr long kParentCheckNs = 200'000'000;

sigset_t watched_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, s);
    return set;
}

// The errno of a failed start, or 0 when the child runs.
int start_child(char** argv, pid_t& child) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults = watched_signals();
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawn(&child, argv[0], &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc;
}

void report_start(int error) {
    if (error != 0) {
        const char* bytes = reinterpret_cast<const char*>(&error);
        for (std::size_t done = 0; done < sizeof error;) {
            const ssize_t n = ::write(kStatusFd, bytes + done, sizeof error - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(kStatusFd);
}

// The host keeps no pipe end of its own: the program sees the end of the child's output, and the
// child sees it stop reading, as if the host were not there.
void let_go_of_pipes() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

// The processes whose parent is this host: the child and every descendant it adopted.
std::vector<pid_t> adopted() {
    std::vector<pid_t> found;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char stat[512];
        const ssize_t n = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (n <= 0) continue;
        stat[n] = '\0';
        // After the name in parentheses: the state, then the parent's id.
        const char* name_end = std::strrchr(stat, ')');
        char state = 0;
        long parent = 0;
        if (name_end && std::sscanf(name_end + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

// Kills every descendant, adopting in turn what each one leaves, until none is left; keeps the
// child's end when it comes by.
void end_everything(pid_t child, bool& child_ended, int& child_status) {
    if (!child_ended) ::kill(child, SIGKILL);
    for (;;) {
        for (pid_t pid : adopted()) ::kill(pid, SIGKILL);
        int status = 0;
        const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
        if (reaped < 0 && errno == ECHILD) return;
        if (reaped == child && !child_ended) {
            child_ended = true;
            child_status = status;
        }
        if (reaped <= 0) {
            const timespec pause{0, 1'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
}

[[noreturn]] void leave_like(int status) {
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 127;
    ::fcntl(kStatusFd, F_SETFD, FD_CLOEXEC);
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const sigset_t watched = watched_signals();
    ::sigprocmask(SIG_BLOCK, &watched, nullptr);

    pid_t child = -1;
    const int error = start_child(argv + 1, child);
    report_start(error);
    if (error != 0) return 127;
    let_go_of_pipes();

    bool child_ended = false;
    int child_status = 0;
    const timespec wait{0, kParentCheckNs};
    while (!child_ended) {
        siginfo_t info{};
        const int signal = ::sigtimedwait(&watched, &info, &wait);
        if (signal == SIGTERM || signal == SIGHUP || signal == SIGINT) break;
        if (signal < 0 && ::getppid() != parent) break;
        // An adopted descendant that ends is reaped on the way; the child's end is kept.
        for (int status = 0;;) {
            const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
            if (reaped <= 0) break;
            if (reaped == child) {
                child_ended = true;
                child_status = status;
            }
        }
    }
    end_everything(child, child_ended, child_status);
    leave_like(child_status);
}
