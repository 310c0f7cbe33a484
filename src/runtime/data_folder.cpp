#include "runtime/data_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <system_error>

namespace velmora::runtime {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absolute_env_path(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// The folder holds the Lichess token, so only its owner may enter it; the parents get the usual modes.
void create_private_folder(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
}

}  // namespace

fs::path data_folder() {
    fs::path folder;
    if (auto xdg = absolute_env_path("XDG_DATA_HOME")) {
        folder = *xdg / "Velmora";
    } else if (auto home = absolute_env_path("HOME")) {
        folder = *home / ".local" / "share" / "Velmora";
    } else {
        return ".";
    }
    create_private_folder(folder);
    return folder;
}

fs::path data_file_path(std::string_view name) {
    return data_folder() / fs::path(name);
}

}  // namespace velmora::runtime
