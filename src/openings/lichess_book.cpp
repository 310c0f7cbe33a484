#include "openings/lichess_book.h"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "settings/json_records.h"

namespace velmora {

// The record readers and writers are static rather than in an anonymous namespace: nlohmann finds
// them by argument-dependent lookup in the records' namespace.

static void from_json(const nlohmann::json& j, LichessOpening& o) {
    using namespace json_records;
    const Fields f(j, 2);
    o.eco = text(f.required(0, "eco"));
    o.name = text(f.required(1, "name"));
}

static void from_json(const nlohmann::json& j, LichessPlayer& p) {
    using namespace json_records;
    const Fields f(j, 2);
    p.name = text(f.required(0, "name"));
    p.rating = nullable(f.find(1, "rating"), u32);
}

static void from_json(const nlohmann::json& j, LichessTopGame& g) {
    using namespace json_records;
    const auto player = [](const nlohmann::json& v) { return v.get<LichessPlayer>(); };
    const Fields f(j, 5);
    g.id = text(f.required(0, "id"));
    g.white = nullable(f.find(1, "white"), player);
    g.black = nullable(f.find(2, "black"), player);
    g.winner = nullable(f.find(3, "winner"), text);
    g.year = nullable(f.find(4, "year"), u32);
}

static void from_json(const nlohmann::json& j, LichessBookMove& m) {
    using namespace json_records;
    const Fields f(j, 6);
    m.uci = text(f.required(0, "uci"));
    m.san = text(f.required(1, "san"));
    m.white = value_or<std::uint64_t>(f.find(2, "white"), 0, u64);
    m.draws = value_or<std::uint64_t>(f.find(3, "draws"), 0, u64);
    m.black = value_or<std::uint64_t>(f.find(4, "black"), 0, u64);
    m.average_rating = nullable(f.find(5, "average_rating"), u32);
}

static void from_json(const nlohmann::json& j, LichessBookResponse& r) {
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

static void to_json(nlohmann::ordered_json& j, const LichessOpening& o) {
    j = {{"eco", o.eco}, {"name", o.name}};
}

static void to_json(nlohmann::ordered_json& j, const LichessPlayer& p) {
    j = {{"name", p.name}, {"rating", json_records::nullable_json(p.rating)}};
}

static void to_json(nlohmann::ordered_json& j, const LichessTopGame& g) {
    using json_records::nullable_json;
    j = {{"id", g.id},
         {"white", nullable_json(g.white)},
         {"black", nullable_json(g.black)},
         {"winner", nullable_json(g.winner)},
         {"year", nullable_json(g.year)}};
}

static void to_json(nlohmann::ordered_json& j, const LichessBookMove& m) {
    j = {{"uci", m.uci},     {"san", m.san},
         {"white", m.white}, {"draws", m.draws},
         {"black", m.black}, {"average_rating", json_records::nullable_json(m.average_rating)}};
}

static void to_json(nlohmann::ordered_json& j, const LichessBookResponse& r) {
    j = {{"white", r.white},
         {"draws", r.draws},
         {"black", r.black},
         {"moves", r.moves},
         {"opening", json_records::nullable_json(r.opening)},
         {"topGames", r.top_games}};
}

ExplorerAnswer read_book_response(std::string_view text) {
    auto read = json_records::read_as<LichessBookResponse>(text);
    if (auto* answer = std::get_if<LichessBookResponse>(&read)) return std::move(*answer);
    return std::get<std::string>(std::move(read));
}

std::optional<ExplorerCache> read_book_cache(std::string_view text) {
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

std::optional<std::string> write_book_cache(const ExplorerCache& cache) {
    // Member by member: an ordered_json object would look every key up in a list as it grows.
    std::string out = "{";
    try {
        for (const auto& [fen, answer] : cache) {
            if (out.size() > 1) out += ',';
            out += nlohmann::ordered_json(fen).dump();
            out += ':';
            out += nlohmann::ordered_json(answer.get()).dump();
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    out += '}';
    return out;
}

}  // namespace velmora
