#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and writes for the program's own files and the files it exports.
namespace velmora::runtime {

// The whole file, or nothing; `open_error` (when given) gets the errno of a failed open or read, else 0.
std::optional<std::string> read_file(const std::filesystem::path& path, int* open_error = nullptr);

enum class FileWriteStatus { Written, CreateFailed, WriteFailed };

struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Written;
    std::string error;  // system error text when not written

    bool ok() const { return status == FileWriteStatus::Written; }
};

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

// A new private (0600) file at `path` holding `bytes`, whole or not at all: written beside it, then
// linked into place, so it never replaces anything. CreateFailed when something is at `path` already
// (`exists` then set) or the file cannot be made; WriteFailed when the bytes could not be written.
FileWriteResult create_private_file(const std::filesystem::path& path, std::string_view bytes,
                                    bool* exists = nullptr);

// The file's content followed by `bytes`, put in place by replace_file with the file's own mode; a
// missing file is created. A file that exists but cannot be read is left alone (CreateFailed).
FileWriteResult append_to_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace velmora::runtime
