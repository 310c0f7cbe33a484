#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and writes for the program's own files in the data folder.
namespace velmora::runtime {

// The whole file, or nothing; `open_error` (when given) gets the errno of a failed open, else 0.
std::optional<std::string> read_file(const std::filesystem::path& path, int* open_error = nullptr);

enum class FileWriteStatus { Written, CreateFailed, WriteFailed };

struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Written;
    std::string error;  // system error text when not written

    bool ok() const { return status == FileWriteStatus::Written; }
};

// Replaces `target` with `bytes` in one step: a temporary file beside it (mode 0600), synced, then
// renamed over it. Readers see the old file or the new one, never a part; on failure the old file
// is left as it was.
FileWriteResult replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace velmora::runtime
