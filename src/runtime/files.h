#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::runtime {

// The whole file, or nothing; `open_error`, when given, is the errno of a failed open or read, else 0.
std::optional<std::string> read_file(const std::filesystem::path& path, int* open_error = nullptr);

enum class FileWriteStatus { Written, CreateFailed, WriteFailed };

struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Written;
    std::string error;  // the system's text when not written

    explicit operator bool() const { return status == FileWriteStatus::Written; }
};

enum class FileMode {
    Private,  // 0600, whatever the file had
    Usual,    // an existing file's mode, else 0666 less the umask
};

// Puts `bytes` in place of `target` in one step: they go to a new file in the same folder, which is
// synced and renamed over the target, so a reader finds the old file or the whole new one, and a failure
// leaves the target as it was. A symbolic link is followed: the file it names is replaced.
// CreateFailed: the new file could not be made; WriteFailed: anything after that.
FileWriteResult replace_file(const std::filesystem::path& target, std::string_view bytes,
                             FileMode mode = FileMode::Usual);

// `target`'s content followed by `bytes`, put in place by replace_file; a missing target is created.
// A target that exists but cannot be read is left alone (CreateFailed).
FileWriteResult append_to_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace velmora::runtime
