#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::runtime {

// Hands an http or https URL to the system opener (xdg-open) as one argument, no shell involved.
// Anything else (other schemes, spaces, quotes, characters outside a URL's alphabet) is refused:
// false, and nothing runs. True once the opener has been started.
bool open_url(std::string_view url);

// Hands an existing file to the system opener as a file:// URL; false when it does not exist.
bool open_file(const std::filesystem::path& path);

// Whether open_url would pass `url` on.
bool openable_url(std::string_view url);

}  // namespace velmora::runtime
