#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::runtime {

// The per-user data folder: $XDG_DATA_HOME/Velmora, else $HOME/.local/share/Velmora (only absolute
// values count), else "." when neither is set. The folder is created (mode 0700) when missing; a
// failure to create it is ignored. Safe to call from any thread.
std::filesystem::path data_folder();

// The data folder joined with `name`; an absolute `name` replaces the folder.
std::filesystem::path data_file_path(std::string_view name);

}  // namespace velmora::runtime
