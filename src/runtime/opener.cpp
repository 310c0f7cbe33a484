#include "runtime/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/url.h"
#include "text/text.h"

extern char** environ;

namespace velmora::runtime {

namespace {

bool ascii_alnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The characters a URL may hold unescaped.
bool url_char(char c) {
    if (ascii_alnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// file:// and the absolute path, every byte outside the unreserved set and '/' percent-encoded.
std::string file_url(const std::filesystem::path& absolute) {
    return "file://" + percent_encode(absolute.string(), "/");
}

bool launch(const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The browser it starts may run long after us: it gets none of our descriptors.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // The opener may wait for the program it starts; reap it without holding up the caller.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool openable_url(std::string_view url) {
    std::string_view rest;
    if (text::starts_with_ignoring_case(url, "https://")) {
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

bool open_url(std::string_view url) {
    if (!openable_url(url)) return false;
    return launch(std::string(url));
}

bool open_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return false;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec) return false;
    return launch(file_url(absolute));
}

}  // namespace velmora::runtime
