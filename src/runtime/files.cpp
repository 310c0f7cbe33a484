#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;

std::string error_text(int error) {
    return std::system_category().message(error);
}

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

fs::path followed(const fs::path& target) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    fs::path real = fs::weakly_canonical(target, ec);
    return ec ? target : real;
}

// A new file ".<name>.<random>" beside `target`, open for writing; -1 with errno set on failure.
int create_beside(const fs::path& target, mode_t mode, std::string& temp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
        temp = (folder / name).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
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
            if (open_error) *open_error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

FileWriteResult replace_file(const fs::path& path, std::string_view bytes, FileMode mode) {
    using Status = FileWriteStatus;
    const fs::path target = followed(path);
    struct stat existing {};
    const bool keep_mode = mode == FileMode::Usual && ::stat(target.c_str(), &existing) == 0;
    std::string temp;
    const int fd = create_beside(target, mode == FileMode::Private ? 0600 : 0666, temp);
    if (fd < 0) return {Status::CreateFailed, error_text(errno)};

    int error = 0;
    if (keep_mode && ::fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
    if (error == 0) error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return {Status::WriteFailed, error_text(error)};
    }
    return {};
}

FileWriteResult create_private_file(const fs::path& path, std::string_view bytes, bool* exists) {
    using Status = FileWriteStatus;
    if (exists) *exists = false;
    std::string temp;
    const int fd = create_beside(path, 0600, temp);
    if (fd < 0) return {Status::CreateFailed, error_text(errno)};
    int error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    Status status = Status::WriteFailed;
    if (error == 0 && ::link(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        status = Status::CreateFailed;
        if (exists) *exists = error == EEXIST;
    }
    ::unlink(temp.c_str());
    if (error != 0) return {status, error_text(error)};
    return {};
}

FileWriteResult append_to_file(const fs::path& path, std::string_view bytes) {
    using Status = FileWriteStatus;
    int open_error = 0;
    std::optional<std::string> content = read_file(path, &open_error);
    if (!content) {
        if (open_error != ENOENT) return {Status::CreateFailed, error_text(open_error ? open_error : EIO)};
        content.emplace();
    }
    content->append(bytes);
    return replace_file(path, *content, FileMode::Usual);
}

}  // namespace velmora::runtime
