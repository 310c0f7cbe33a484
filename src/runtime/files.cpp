#include "runtime/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;

std::string error_text(int error) {
    return std::system_category().message(error);
}

// The errno of the first failure, or 0.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path, int* open_error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (open_error) *open_error = fd < 0 ? errno : 0;
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

FileWriteResult replace_file(const fs::path& target, std::string_view bytes) {
    // mkostemp creates the file with mode 0600.
    std::string temp =
        (target.parent_path() / fmt::format(".{}.XXXXXX", target.filename().string())).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return {FileWriteStatus::CreateFailed, error_text(errno)};

    int error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return {FileWriteStatus::WriteFailed, error_text(error)};
    }
    return {};
}

}  // namespace velmora::runtime
