#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

// Whole-file reads and writes for the program's own files and the files it exports.
namespace velmora::runtime {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// A stdio file closed with its owner.
using File = std::unique_ptr<std::FILE, FileCloser>;

// Hands `take` the file's bytes in pieces of at most 64 KiB until the end, `take` returns false
// (EFBIG) or `stop` is requested (ECANCELED), looking at `stop` before each piece; a pipe with
// nothing to read is waited on in steps of 100 ms, so a stop ends a read of anything within that
// time. The descriptor is close-on-exec. True when the file was read to its end; `error` (when
// given) gets the errno of what ended it otherwise, else 0.
bool read_in_pieces(const std::filesystem::path& path, const std::function<bool(std::string_view)>& take,
                    std::stop_token stop = {}, int* error = nullptr);

// The whole file, or nothing. A plain file is read into storage sized once to its length, in pieces
// of at most 4 MiB with `stop` looked at before each; what it grew by meanwhile, and anything that is
// not a plain file, is read as read_in_pieces reads. `open_error` (when given) gets the errno of a
// failed open or read, ECANCELED after a stop, EFBIG when the file holds more than `limit` bytes.
std::optional<std::string> read_file(const std::filesystem::path& path, int* open_error = nullptr,
                                     std::stop_token stop = {},
                                     std::size_t limit = std::numeric_limits<std::size_t>::max());

// Hands `take` each line of the file without its "\n" (a last line without one too, unless a stop
// came first), read by read_in_pieces, until `take` returns false. False when the file could not be
// opened or read, or `stop` ended the reading.
bool read_lines(const std::filesystem::path& path, const std::function<bool(std::string_view)>& take,
                std::stop_token stop = {});

enum class FileWriteStatus { Written, CreateFailed, WriteFailed };

struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Written;
    std::string error;   // system error text when not written
    int error_code = 0;  // its errno

    bool ok() const { return status == FileWriteStatus::Written; }
};

// What kept a file from being written, as the player can act on it.
enum class WriteProblem {
    ReadOnlyFolder,  // the folder does not take new files (a read-only mount, no write permission)
    NoSpace,         // the device (or the user's quota) is full
    NoFolder,        // the folder is not there
    Other,
};
WriteProblem write_problem(int error);

// Why `file` was not written, as a sentence for the player: "The folder /x is read-only.", "No space
// left on the device.", "The folder /x does not exist.", else the system's words.
std::string write_failure_reason(const std::filesystem::path& file, const FileWriteResult& result);
std::string write_failure_reason(const std::filesystem::path& file, int error);

enum class FileMode {
    Private,  // 0600, whatever the file had
    Usual,    // an existing file's mode, else 0666 less the umask
};

// Replaces the file whole: the bytes go to a new temporary file beside it, which is synced and then
// renamed over it, so a reader sees either the old file or the new one. On failure the old file is
// left as it was and no temporary file remains. A symbolic link is followed: the file it names is
// replaced. CreateFailed: the temporary file could not be made; WriteFailed: anything after that.
FileWriteResult replace_file(const std::filesystem::path& target, std::string_view bytes,
                             FileMode mode = FileMode::Private);

// Takes the bytes of a file being written, piece by piece; false once a write failed.
using ByteSink = std::function<bool(std::string_view bytes)>;

// replace_file with the bytes handed to the sink by `fill` as it makes them, so they are never all
// in memory at once. A `fill` that returns false leaves the old file as it was (WriteFailed).
FileWriteResult replace_file_from(const std::filesystem::path& target,
                                  const std::function<bool(const ByteSink&)>& fill,
                                  FileMode mode = FileMode::Private);

// NAME.bad beside `file`, holding `bytes` (the file as it was read before anything replaced it),
// owner-only and replaced whole; false when it could not be written.
bool keep_bad_copy(const std::filesystem::path& file, std::string_view bytes);

// A new private (0600) file at `path` holding `bytes`, whole or not at all: written beside it, then
// linked into place, so it never replaces anything. CreateFailed when something is at `path` already
// (`exists` then set) or the file cannot be made; WriteFailed when the bytes could not be written.
FileWriteResult create_private_file(const std::filesystem::path& path, std::string_view bytes,
                                    bool* exists = nullptr);

// `bytes` added at the end of the file, which is opened with O_APPEND and never rewritten: the old
// content is left as it is, whatever its size. The bytes go in pieces of at most 64 KiB with `stop`
// looked at before each, then the file is synced; when a write fails or a stop cuts it (ECANCELED),
// the file is truncated back to its old length, so it holds either what it held or that followed by
// all of `bytes`. The process's appends run one at a time. A missing file is created by replace_file
// with the usual mode; a link is followed. CreateFailed: the file could not be opened or made, or is
// not a plain file; WriteFailed: anything after that.
FileWriteResult append_to_file(const std::filesystem::path& target, std::string_view bytes,
                               std::stop_token stop = {});

}  // namespace velmora::runtime
