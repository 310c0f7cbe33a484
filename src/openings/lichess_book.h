#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/json_records.h"

namespace velmora {

// The masters explorer's answer types. Field order is the order of the cache file.

struct LichessOpening {
    std::string eco;
    std::string name;
    bool operator==(const LichessOpening&) const = default;
};

struct LichessPlayer {
    std::string name;
    std::optional<std::uint32_t> rating;
    bool operator==(const LichessPlayer&) const = default;
};

struct LichessTopGame {
    std::string id;
    std::optional<LichessPlayer> white;
    std::optional<LichessPlayer> black;
    std::optional<std::string> winner;  // "white", "black", or anything else for a draw
    std::optional<std::uint32_t> year;
    bool operator==(const LichessTopGame&) const = default;
};

struct LichessBookMove {
    std::string uci;
    std::string san;
    std::uint64_t white = 0;  // games won by White
    std::uint64_t draws = 0;
    std::uint64_t black = 0;  // games won by Black
    std::optional<std::uint32_t> average_rating;
    bool operator==(const LichessBookMove&) const = default;
};

struct LichessBookResponse {
    std::uint64_t white = 0;
    std::uint64_t draws = 0;
    std::uint64_t black = 0;
    std::vector<LichessBookMove> moves;
    std::optional<LichessOpening> opening;
    std::vector<LichessTopGame> top_games;  // JSON key "topGames"
    bool operator==(const LichessBookResponse&) const = default;
};

// An explorer answer, or the text of the error that took its place.
using ExplorerAnswer = std::variant<LichessBookResponse, std::string>;

// FEN -> answer; the content of megadatabase.json.
using ExplorerCache = std::unordered_map<std::string, LichessBookResponse>;

inline void from_json(const nlohmann::json& j, LichessOpening& o) {
    using namespace json_records;
    const Fields f(j, 2);
    o.eco = text(f.required(0, "eco"));
    o.name = text(f.required(1, "name"));
}

inline void from_json(const nlohmann::json& j, LichessPlayer& p) {
    using namespace json_records;
    const Fields f(j, 2);
    p.name = text(f.required(0, "name"));
    p.rating = nullable(f.find(1, "rating"), u32);
}

inline void from_json(const nlohmann::json& j, LichessTopGame& g) {
    using namespace json_records;
    const auto player = [](const nlohmann::json& v) { return v.get<LichessPlayer>(); };
    const Fields f(j, 5);
    g.id = text(f.required(0, "id"));
    g.white = nullable(f.find(1, "white"), player);
    g.black = nullable(f.find(2, "black"), player);
    g.winner = nullable(f.find(3, "winner"), text);
    g.year = nullable(f.find(4, "year"), u32);
}

inline void from_json(const nlohmann::json& j, LichessBookMove& m) {
    using namespace json_records;
    const Fields f(j, 6);
    m.uci = text(f.required(0, "uci"));
    m.san = text(f.required(1, "san"));
    m.white = value_or<std::uint64_t>(f.find(2, "white"), 0, u64);
    m.draws = value_or<std::uint64_t>(f.find(3, "draws"), 0, u64);
    m.black = value_or<std::uint64_t>(f.find(4, "black"), 0, u64);
    m.average_rating = nullable(f.find(5, "average_rating"), u32);
}

inline void from_json(const nlohmann::json& j, LichessBookResponse& r) {
    using namespace json_records;
    const Fields f(j, 6);
    r.white = value_or<std::uint64_t>(f.find(0, "white"), 0, u64);
    r.draws = value_or<std::uint64_t>(f.find(1, "draws"), 0, u64);
    r.black = value_or<std::uint64_t>(f.find(2, "black"), 0, u64);
    r.moves = value_or(f.find(3, "moves"), std::vector<LichessBookMove>{}, list_of<LichessBookMove>);
    r.opening =
        nullable(f.find(4, "opening"), [](const nlohmann::json& v) { return v.get<LichessOpening>(); });
    r.top_games = value_or(f.find(5, "topGames"), std::vector<LichessTopGame>{}, list_of<LichessTopGame>);
}

// Absent values are written as null, never left out.

inline void to_json(nlohmann::ordered_json& j, const LichessOpening& o) {
    j = {{"eco", o.eco}, {"name", o.name}};
}

inline void to_json(nlohmann::ordered_json& j, const LichessPlayer& p) {
    j = {{"name", p.name}, {"rating", json_records::nullable_json(p.rating)}};
}

inline void to_json(nlohmann::ordered_json& j, const LichessTopGame& g) {
    using json_records::nullable_json;
    j = {{"id", g.id},
         {"white", nullable_json(g.white)},
         {"black", nullable_json(g.black)},
         {"winner", nullable_json(g.winner)},
         {"year", nullable_json(g.year)}};
}

inline void to_json(nlohmann::ordered_json& j, const LichessBookMove& m) {
    j = {{"uci", m.uci},     {"san", m.san},
         {"white", m.white}, {"draws", m.draws},
         {"black", m.black}, {"average_rating", json_records::nullable_json(m.average_rating)}};
}

inline void to_json(nlohmann::ordered_json& j, const LichessBookResponse& r) {
    j = {{"white", r.white},
         {"draws", r.draws},
         {"black", r.black},
         {"moves", r.moves},
         {"opening", json_records::nullable_json(r.opening)},
         {"topGames", r.top_games}};
}

// The cache in megadatabase.json's text; nothing when any answer in it does not read. A FEN given
// twice keeps its later answer.
inline std::optional<ExplorerCache> read_book_cache(std::string_view text) {
    auto json = json_records::parse_strict(text, 2);
    if (!json || !json->is_object()) return std::nullopt;
    try {
        ExplorerCache cache;
        for (const auto& [fen, answer] : json->items()) cache[fen] = answer.get<LichessBookResponse>();
        return cache;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The compact text of megadatabase.json; nothing when a text in the cache is not valid UTF-8.
inline std::optional<std::string> write_book_cache(const ExplorerCache& cache) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [fen, answer] : cache) json[fen] = answer;
    try {
        return json.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velmora
