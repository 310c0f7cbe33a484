#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::runtime {

struct ReplaceResult {
    enum class Status { Written, CreateFailed, WriteFailed };
    Status status = Status::Written;
    std::string error;  // the system's error text when not written

    bool ok() const { return status == Status::Written; }
};

// Replaces the file whole: the bytes go to a new temporary file beside it (mode 0600), which is
// then renamed over it, so a reader sees either the old file or the new one. On failure the old file
// is left as it was and no temporary file remains.
ReplaceResult replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velmora::runtime
