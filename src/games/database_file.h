#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// A database file as a load found it: its path, which reader read it, and the file's size and
// modification time then (none when it could not be looked at). Two equal records mean the same
// games.
struct DatabaseFile {
    std::string path;
    bool whole = false;  // read whole (after Save), else line by line with the 2000-game cut
    std::optional<std::uintmax_t> size;
    std::optional<std::int64_t> modified;  // the file clock's ticks
    bool operator==(const DatabaseFile&) const = default;
};

}  // namespace velmora
