#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/json_records.h"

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

inline void from_json(const nlohmann::json& j, OpeningEntry& e) {
    using namespace json_records;
    const Fields f(j, 2);
    e.name = text(f.required(0, "name"));
    e.moves = texts(f.required(1, "moves"));
}

inline void from_json(const nlohmann::json& j, OpeningLibrary& l) {
    using namespace json_records;
    const Fields f(j, 1);
    l.openings = list_of<OpeningEntry>(f.required(0, "openings"));
}

// The content of openings.json; nothing when any part of it does not read.
inline std::optional<OpeningLibrary> read_opening_library(std::string_view text) {
    auto json = json_records::parse_strict(text);
    if (!json) return std::nullopt;
    try {
        return json->get<OpeningLibrary>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velmora
