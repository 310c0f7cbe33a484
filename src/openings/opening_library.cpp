#include "openings/opening_library.h"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "settings/json_records.h"

namespace velmora {

// Static rather than in an anonymous namespace: nlohmann finds the readers by argument-dependent
// lookup in the records' namespace.

static void from_json(const nlohmann::json& j, OpeningEntry& e) {
    using namespace json_records;
    const Fields f(j, 2);
    e.name = json_records::text(f.required(0, "name"));
    e.moves = texts(f.required(1, "moves"));
}

static void from_json(const nlohmann::json& j, OpeningLibrary& l) {
    using namespace json_records;
    const Fields f(j, 1);
    l.openings = list_of<OpeningEntry>(f.required(0, "openings"));
}

std::optional<OpeningLibrary> read_opening_library(std::string_view text) {
    auto read = json_records::read_as<OpeningLibrary>(text);
    if (auto* library = std::get_if<OpeningLibrary>(&read)) return std::move(*library);
    return std::nullopt;
}

}  // namespace velmora
