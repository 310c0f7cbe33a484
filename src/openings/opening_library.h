#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A named opening line of openings.json.
struct OpeningEntry {
    std::string name;
    std::vector<std::string> moves;
    bool operator==(const OpeningEntry&) const = default;
};

struct OpeningLibrary {
    std::vector<OpeningEntry> openings;
    bool operator==(const OpeningLibrary&) const = default;
};

// The content of openings.json; nothing when any part of it does not read.
std::optional<OpeningLibrary> read_opening_library(std::string_view text);

}  // namespace velmora
