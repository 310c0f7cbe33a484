#include "runtime/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <system_error>

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;

std::string error_text(int error) {
    return std::system_category().message(error);
}

FileWriteResult failed(FileWriteStatus status, int error) {
    return {status, error_text(error), error};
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

constexpr std::size_t kPiece = 64 * 1024;
// The most a whole-file read takes between looks at the stop token: a few milliseconds of copying.
constexpr std::size_t kSizedPiece = 4 * 1024 * 1024;
constexpr int kPipeWaitMs = 100;

// Non-blocking, so that neither the open nor a read of a pipe without a writer can hang.
int open_for_reading(const fs::path& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) error = errno;
    return fd;
}

// One read of at most `size` bytes, `stop` looked at first; a pipe with nothing to read is waited
// on in steps of kPipeWaitMs. The byte count (0 at the end), or -1 with `error` set.
ssize_t read_once(int fd, char* into, std::size_t size, const std::stop_token& stop, int& error) {
    for (;;) {
        if (stop.stop_requested()) {
            error = ECANCELED;
            return -1;
        }
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            error = errno;
            return -1;
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, kPipeWaitMs);
    }
}

// The rest of the open file for `take`; the errno of what ended it before the end, or 0.
int read_rest_in_pieces(int fd, const std::function<bool(std::string_view)>& take,
                        const std::stop_token& stop) {
    std::string buffer(kPiece, '\0');
    for (int error = 0;;) {
        const ssize_t n = read_once(fd, buffer.data(), buffer.size(), stop, error);
        if (n <= 0) return error;
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return EFBIG;
    }
}

// Up to `size` bytes of the open file into `text`, sized once; shorter when the file ended sooner.
int read_sized(int fd, std::size_t size, std::string& text, const std::stop_token& stop) {
    text.resize(size);
    std::size_t got = 0;
    int error = 0;
    while (got < size) {
        const ssize_t n = read_once(fd, text.data() + got, std::min(kSizedPiece, size - got), stop, error);
        if (n < 0) return error;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return 0;
}

}  // namespace

bool read_in_pieces(const fs::path& path, const std::function<bool(std::string_view)>& take,
                    std::stop_token stop, int* error) {
    int failure = 0;
    const int fd = open_for_reading(path, failure);
    if (fd >= 0) {
        failure = read_rest_in_pieces(fd, take, stop);
        ::close(fd);
    }
    if (error) *error = failure;
    return failure == 0;
}

std::optional<std::string> read_file(const fs::path& path, int* open_error, std::stop_token stop,
                                     std::size_t limit) {
    int failure = 0;
    std::string text;
    const int fd = open_for_reading(path, failure);
    if (fd >= 0) {
        // A plain file goes into storage of its length, so its bytes are copied once; whatever it
        // grew by meanwhile, and anything else (a pipe), is added in pieces.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto size = static_cast<std::size_t>(st.st_size);
            failure = size > limit ? EFBIG : read_sized(fd, size, text, stop);
        }
        if (failure == 0) {
            failure = read_rest_in_pieces(
                fd,
                [&](std::string_view piece) {
                    if (piece.size() > limit - text.size()) return false;
                    text.append(piece);
                    return true;
                },
                stop);
        }
        ::close(fd);
    }
    if (open_error) *open_error = failure;
    if (failure != 0) return std::nullopt;
    return text;
}

bool read_lines(const fs::path& path, const std::function<bool(std::string_view)>& take,
                std::stop_token stop) {
    std::string partial;
    bool going = true;
    const bool read = read_in_pieces(
        path,
        [&](std::string_view piece) {
            for (std::size_t end; going && (end = piece.find('\n')) != std::string_view::npos;) {
                if (partial.empty()) {
                    going = take(piece.substr(0, end));
                } else {
                    partial.append(piece.substr(0, end));
                    going = take(partial);
                    partial.clear();
                }
                piece.remove_prefix(end + 1);
            }
            if (going) partial.append(piece);
            return going;
        },
        stop);
    if (read && !partial.empty()) take(partial);
    return read || !going;
}

bool keep_bad_copy(const fs::path& file, std::string_view bytes) {
    fs::path copy = file;
    copy += ".bad";
    return replace_file(copy, bytes, FileMode::Private).ok();
}

FileWriteResult replace_file(const fs::path& path, std::string_view bytes, FileMode mode) {
    return replace_file_from(
        path, [bytes](const ByteSink& write) { return write(bytes); }, mode);
}

FileWriteResult replace_file_from(const fs::path& path, const std::function<bool(const ByteSink&)>& fill,
                                  FileMode mode) {
    using Status = FileWriteStatus;
    const fs::path target = followed(path);
    struct stat existing {};
    const bool keep_mode = mode == FileMode::Usual && ::stat(target.c_str(), &existing) == 0;
    std::string temp;
    const int fd = create_beside(target, mode == FileMode::Private ? 0600 : 0666, temp);
    if (fd < 0) return failed(Status::CreateFailed, errno);

    int error = 0;
    if (keep_mode && ::fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
    if (error == 0) {
        const bool filled = fill([&](std::string_view bytes) {
            if (error == 0) error = write_all(fd, bytes);
            return error == 0;
        });
        if (!filled && error == 0) error = ECANCELED;
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failed(Status::WriteFailed, error);
    }
    return {};
}

FileWriteResult create_private_file(const fs::path& path, std::string_view bytes, bool* exists) {
    using Status = FileWriteStatus;
    if (exists) *exists = false;
    std::string temp;
    const int fd = create_beside(path, 0600, temp);
    if (fd < 0) return failed(Status::CreateFailed, errno);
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
    if (error != 0) return failed(status, error);
    return {};
}

namespace {

// Writes `bytes` at the end of the open file in pieces, looking at `stop` before each; the errno of
// what cut it short, or 0.
int append_in_pieces(int fd, std::string_view bytes, const std::stop_token& stop) {
    while (!bytes.empty()) {
        if (stop.stop_requested()) return ECANCELED;
        const std::string_view piece = bytes.substr(0, kPiece);
        if (const int error = write_all(fd, piece)) return error;
        bytes.remove_prefix(piece.size());
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

FileWriteResult append_to_file(const fs::path& path, std::string_view bytes, std::stop_token stop) {
    using Status = FileWriteStatus;
    // One append at a time, so a truncation after a failure never takes another append's bytes.
    static std::mutex appending;
    const std::lock_guard lock(appending);
    // Non-blocking, so that opening a pipe without a reader cannot hang; only a plain file is taken.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        if (stop.stop_requested()) return failed(Status::CreateFailed, ECANCELED);
        return replace_file(path, bytes, FileMode::Usual);
    }
    if (fd < 0) return failed(Status::CreateFailed, errno);
    struct stat before {};
    int error = ::fstat(fd, &before) != 0 ? errno : S_ISREG(before.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        ::close(fd);
        return failed(Status::CreateFailed, error);
    }
    error = append_in_pieces(fd, bytes, stop);
    // Whatever part of the game was written goes again, so the file is what it was.
    if (error != 0 && ::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return failed(Status::WriteFailed, error);
    return {};
}

WriteProblem write_problem(int error) {
    switch (error) {
        case EROFS:
        case EACCES:
        case EPERM:
            return WriteProblem::ReadOnlyFolder;
        case ENOSPC:
        case EDQUOT:
            return WriteProblem::NoSpace;
        case ENOENT:
        case ENOTDIR:
            return WriteProblem::NoFolder;
        default:
            return WriteProblem::Other;
    }
}

std::string write_failure_reason(const fs::path& file, const FileWriteResult& result) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    switch (write_problem(result.error_code)) {
        case WriteProblem::ReadOnlyFolder:
            return "The folder " + folder.string() + " is read-only.";
        case WriteProblem::NoSpace:
            return "No space left on the device.";
        case WriteProblem::NoFolder:
            return "The folder " + folder.string() + " does not exist.";
        case WriteProblem::Other:
            break;
    }
    std::string text = result.error.empty() ? std::string("It could not be written") : result.error;
    return text + ".";
}

std::string write_failure_reason(const fs::path& file, int error) {
    return write_failure_reason(file, failed(FileWriteStatus::WriteFailed, error));
}

}  // namespace velmora::runtime
