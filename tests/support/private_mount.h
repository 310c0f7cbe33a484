#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace velmora::test {

// What a folder is made to be for a test of write failures.
enum class Disk { ReadOnly, Full };

namespace private_mount_detail {

inline bool write_text(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of this process's own: as root directly, else inside a user namespace.
inline bool own_mount_namespace() {
    if (::unshare(CLONE_NEWNS) == 0) return true;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    write_text("/proc/self/setgroups", "deny");
    return write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

inline bool fill_up(const std::filesystem::path& folder) {
    std::FILE* f = std::fopen((folder / "filler").c_str(), "wbe");
    if (!f) return false;
    static const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(f);
    return full;
}

}  // namespace private_mount_detail

// Runs `body` in a child process with a mount namespace of its own, where `folder` is a small tmpfs
// holding what `prepare` put there and then made read-only or filled up; the child's writes cannot
// get past it, whoever runs the test. Gives back the text `body` returned; none when this machine
// lets no mount namespace be made (the test then skips), and a text saying so when the child failed.
inline std::optional<std::string> with_folder_as(Disk disk, const std::filesystem::path& folder,
                                                 const std::function<void()>& prepare,
                                                 const std::function<std::string()>& body) {
    namespace d = private_mount_detail;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(pipe_fds[0]);
        int code = 77;
        if (d::own_mount_namespace() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0) {
            prepare();
            const bool ready = disk == Disk::Full ? d::fill_up(folder)
                                                  : ::mount(nullptr, folder.c_str(), nullptr,
                                                            MS_REMOUNT | MS_RDONLY, nullptr) == 0;
            if (ready) {
                const std::string out = body();
                code =
                    ::write(pipe_fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
            }
        }
        ::_exit(code);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed with status " + std::to_string(status);
    return out;
}

}  // namespace velmora::test
