#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

constexpr const char* kStockfish = "/usr/games/stockfish";
constexpr const char* kToga = "/usr/games/toga2";

// Writes an executable shell script. Fake engines use shell built-ins only, so the one process they
// are is the one the engine worker started.
inline std::string write_script(const std::filesystem::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
    return path.string();
}

// The shell lines of an engine that answers the handshake and writes every line it reads to `log`.
// `on_go` runs after each "go"; "quit" (or the end of its input) ends it.
inline std::string uci_engine_body(const std::filesystem::path& log, const std::string& on_go = "") {
    return "while IFS= read -r line; do\n"
           "  printf '%s\\n' \"$line\" >> '" +
           log.string() +
           "'\n"
           "  case \"$line\" in\n"
           "    uci) echo 'id name fake'; echo uciok ;;\n"
           "    isready) echo readyok ;;\n"
           "    go*) " +
           (on_go.empty() ? std::string(":") : on_go) +
           " ;;\n"
           "    quit) exit 0 ;;\n"
           "  esac\n"
           "done\n";
}

// A file of /proc, empty when it cannot be read: its process may end while we read it (the stream
// reader would throw then).
inline std::string read_proc_file(const std::filesystem::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// The processes whose parent is this one, as the process table lists them (ended ones not yet
// reaped included).
inline std::vector<pid_t> child_processes() {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_proc_file(entry.path() / "stat");
        const auto end_of_name = stat.rfind(')');
        if (end_of_name == std::string::npos) continue;
        // After the name: the state, then the parent's id.
        char state = 0;
        long parent = 0;
        if (std::sscanf(stat.c_str() + end_of_name + 1, " %c %ld", &state, &parent) != 2) continue;
        if (parent == ::getpid()) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// Waits up to 30 s until this process has `count` children.
inline bool wait_for_children(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child_processes().size() != count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace velmora::test
