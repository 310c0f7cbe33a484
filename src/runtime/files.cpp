#include "runtime/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace velmora::runtime {

namespace {

// The errno of the first failure, or 0.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string error_text(int error) {
    return std::system_category().message(error);
}

}  // namespace

ReplaceResult replace_file(const std::filesystem::path& path, std::string_view bytes) {
    using Status = ReplaceResult::Status;
    // mkostemp creates the file with mode 0600.
    std::string temp = (path.parent_path() / fmt::format(".{}.XXXXXX", path.filename().string())).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return {Status::CreateFailed, error_text(errno)};

    int error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return {Status::WriteFailed, error_text(error)};
    }
    return {};
}

}  // namespace velmora::runtime
