#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace velmora::runtime {

// What became of a link handed to the system opener.
struct OpenOutcome {
    bool opened = false;
    std::string failure;  // when not opened: why, in the player's words, naming the address
};

// Hands an http or https URL to the system opener (xdg-open) as one argument, no shell involved.
// Anything else (other schemes, spaces, quotes, characters outside a URL's alphabet) is refused and
// nothing runs. The opener is given up to `wait` to end, so that one that fails at once (no browser
// to hand the link to) is told too; one still running then counts as opened. A stop ends the wait.
OpenOutcome open_url(std::string_view url, std::chrono::milliseconds wait = {}, std::stop_token stop = {});

// Hands an existing file to the system opener as a file:// URL; false when it does not exist.
bool open_file(const std::filesystem::path& path);

// Whether open_url would pass `url` on.
bool openable_url(std::string_view url);

}  // namespace velmora::runtime
