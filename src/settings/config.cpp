/*
 * Loads, parses and writes the JSON settings file for TessaroConfig. One field list, visit_fields,
 * drives reading, writing and counting, so key names and their order live in one place: read_value
 * overloads take each field from JSON, value_text overloads turn it back into text, and
 * object_text lays the fields out one per line. Reading starts from default_settings and keeps
 * each default whose value is absent or does not read. Every write goes through
 * update_settings_file, which serialises writers with a mutex and rereads the file before changing
 * it, while settings() loads once and caches.
 */
#include "settings/config.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "runtime/data_folder.h"
#include "runtime/files.h"
#include "settings/json_records.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A settings file is a few hundred bytes; anything this big is not one.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// Required keys reject a file that lacks them; the others keep the value the reader starts from.
enum class Presence { Required, MayBeMissing };

// Calls `visit` with each key, a reference to its field and whether it may be absent, in the order
// the struct declares them. That is the order the file is written in and the order an array form
// is read in. Accepting Config as const or not lets one list serve the readers and object_text
// alike.
template <class Config, class Visit>
requires std::is_same_v<std::remove_const_t<Config>, TessaroConfig>
void visit_fields(Config& c, Visit&& visit) {
    using enum Presence;
    visit("engine_path", c.engine_path, MayBeMissing);
    visit("pgn_database_path", c.pgn_database_path, MayBeMissing);
    visit("engine_limit", c.engine_limit, Required);
    visit("window_width", c.window_width, Required);
    visit("window_height", c.window_height, Required);
    visit("maximized", c.maximized, Required);
    visit("puzzle_db_location", c.puzzle_db_location, Required);
    visit("piece_theme", c.piece_theme, Required);
    visit("search_results_limit", c.search_results_limit, Required);
    visit("play_sound", c.play_sound, Required);
    visit("auto_load_next", c.auto_load_next, Required);
    visit("flip_board", c.flip_board, Required);
    visit("show_coordinates", c.show_coordinates, Required);
    visit("board_theme", c.board_theme, Required);
    visit("lang", c.lang, Required);
    visit("export_pgs", c.export_pgs, Required);
    visit("last_min_rating", c.last_min_rating, Required);
    visit("last_max_rating", c.last_max_rating, Required);
    visit("last_min_popularity", c.last_min_popularity, Required);
    visit("last_theme", c.last_theme, Required);
    visit("last_opening", c.last_opening, Required);
    visit("last_variation", c.last_variation, Required);
    // Of the optional fields only this one starts non-empty, so it is the one a missing key
    // visibly changes: read_settings_record resets it to none instead of keeping Any.
    visit("last_opening_side", c.last_opening_side, MayBeMissing);
    visit("trainer_book_path", c.trainer_book_path, MayBeMissing);
    visit("lichess_api_token", c.lichess_api_token, MayBeMissing);
}

// Both fields are required, so read_record rejects an object lacking either, and an array must
// hold exactly two values.
template <class V, class Visit>
requires std::is_same_v<std::remove_const_t<V>, Variation>
void visit_fields(V& v, Visit&& visit) {
    visit("name", v.name, Presence::Required);
    visit("family", v.family, Presence::Required);
}

// Counts by visiting a default-constructed record, giving 25 for TessaroConfig and 2 for
// Variation; it runs at each call, not at compile time.
template <class Record>
std::size_t field_count() {
    Record record;
    std::size_t count = 0;
    visit_fields(record, [&](std::string_view, auto&, Presence) { ++count; });
    return count;
}

// Infinity cannot be written as JSON, so out-of-range sizes saturate.
float finite_float(double value) {
    // std::clamp would pass NaN through, since every comparison with it is false, so NaN becomes 0
    // first; 1e39 then becomes FLT_MAX and -1e39 becomes -FLT_MAX.
    if (std::isnan(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, -double{FLT_MAX}, double{FLT_MAX}));
}

// Reading: one overload per field type; false rejects the file.

bool read_value(const Json& json, std::string& out) {
    if (!json.is_string()) return false;
    out = json.get<std::string>();
    return true;
}

bool read_value(const Json& json, std::optional<std::string>& out) {
    if (json.is_null()) {
        out.reset();
        return true;
    }
    // emplace makes the optional hold an empty string before the type is checked, so a failed read
    // leaves it holding one; read_settings_record reads into a copy, which keeps that from
    // reaching the record.
    return read_value(json, out.emplace());
}

bool read_value(const Json& json, bool& out) {
    if (!json.is_boolean()) return false;
    out = json.get<bool>();
    return true;
}

bool read_value(const Json& json, float& out) {
    if (!json.is_number()) return false;
    // Any JSON number, integer or fractional, is accepted and narrowed through finite_float.
    out = finite_float(json.get<double>());
    return true;
}

bool read_value(const Json& json, std::int32_t& out) {
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    // The parser keeps non-negative integers as unsigned and negative ones as signed, so each
    // branch checks its own range: 3000000000 is refused, and so is 4.5, which is neither kind of
    // integer.
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value > std::uint64_t{max}) return false;
        out = static_cast<std::int32_t>(value);
        return true;
    }
    if (!json.is_number_integer()) return false;
    const auto value = json.get<std::int64_t>();
    if (value < min || value > max) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool read_value(const Json& json, std::uint64_t& out) {
    if (json.is_number_unsigned()) {
        out = json.get<std::uint64_t>();
        return true;
    }
    // Negative integers and fractional numbers are refused, so -1 never wraps to
    // 18446744073709551615.
    if (!json.is_number_integer() || json.get<std::int64_t>() < 0) return false;
    out = static_cast<std::uint64_t>(json.get<std::int64_t>());
    return true;
}

template <class E>
bool read_enum(const Json& json, E& out, std::optional<E> (*parse)(std::string_view)) {
    if (!json.is_string()) return false;
    // get_ref reads the stored string without copying it; the parsers compare exactly, so "blue"
    // does not match "Blue".
    const auto value = parse(json.get_ref<const std::string&>());
    if (!value) return false;
    out = *value;
    return true;
}

bool read_value(const Json& json, PieceTheme& out) {
    return read_enum(json, out, parse_piece_theme);
}
bool read_value(const Json& json, BoardTheme& out) {
    return read_enum(json, out, parse_board_theme);
}
bool read_value(const Json& json, Language& out) {
    return read_enum(json, out, parse_language);
}
bool read_value(const Json& json, PuzzleTheme& out) {
    return read_enum(json, out, parse_puzzle_theme);
}
bool read_value(const Json& json, OpeningFamily& out) {
    return read_enum(json, out, parse_opening_family);
}

// Null clears the side filter; any other value must be one of the stored OpeningSide names.
bool read_value(const Json& json, std::optional<OpeningSide>& out) {
    if (json.is_null()) {
        out.reset();
        return true;
    }
    return read_enum(json, out.emplace(), parse_opening_side);
}

// Declared here because read_settings_record calls it for last_variation before its definition,
// which has to follow read_record.
bool read_value(const Json& json, Variation& out);

// A record is an object whose keys come in any order (unknown keys skipped), or an array of its
// values in field order, of which only the fields after `min_array_size` may be left out.
template <class Record>
bool read_record(const Json& json, Record& record, std::size_t min_array_size) {
    bool ok = true;
    if (json.is_object()) {
        visit_fields(record, [&](std::string_view key, auto& field, Presence presence) {
            // After the first failure the remaining fields are skipped, leaving those already read
            // in place.
            if (!ok) return;
            const auto it = json.find(key);
            // An absent key passes only for a MayBeMissing field; a present one must read.
            ok = it == json.end() ? presence == Presence::MayBeMissing : read_value(*it, field);
        });
        return ok;
    }
    if (json.is_array()) {
        // An array that is too short or longer than the field list is rejected outright.
        if (json.size() < min_array_size || json.size() > field_count<Record>()) return false;
        std::size_t index = 0;
        visit_fields(record, [&](std::string_view, auto& field, Presence) {
            // index advances even after a failure, so each field stays paired with its own
            // position.
            if (ok && index < json.size()) ok = read_value(json[index], field);
            ++index;
        });
        return ok;
    }
    return false;
}

template <class T>
constexpr bool is_optional = false;
// True only for std::optional, which lets the settings reader reset an absent optional to none.
template <class T>
constexpr bool is_optional<std::optional<T>> = true;

// The settings record field by field: a field that is missing keeps the value `config` holds (an
// optional one becomes none), one that does not read falls back to it alone. False when anything present
// could not be taken.
bool read_settings_record(const Json& json, TessaroConfig& config) {
    const bool array = json.is_array();
    if (!array && !json.is_object()) return false;
    // An array longer than 25 values is read as far as the fields go, but the record is then not
    // whole.
    bool whole = !array || json.size() <= field_count<TessaroConfig>();
    std::size_t index = 0;
    visit_fields(config, [&](std::string_view key, auto& field, Presence) {
        const Json* value = nullptr;
        if (array) {
            // In array form a field past the end counts as absent, just like a missing key.
            if (index < json.size()) value = &json[index];
            ++index;
        } else if (const auto it = json.find(key); it != json.end()) {
            value = &*it;
        }
        if (value == nullptr) {
            if constexpr (is_optional<std::decay_t<decltype(field)>>) field.reset();  // a missing key: none
            return;
        }
        // Reading into a copy keeps a failed value from half-changing the field, as with an
        // optional emplaced before its type check or a Variation whose name read but whose family
        // did not.
        auto read = field;
        if (read_value(*value, read)) {
            field = std::move(read);
        } else {
            // A failure only marks the result; the fields after it are still read.
            whole = false;
        }
    });
    return whole;
}

bool read_value(const Json& json, Variation& out) {
    return read_record(json, out, 2);
}

// Writing.

std::string json_string(std::string_view text) {
    // Indent -1 gives compact output, false keeps non-ASCII UTF-8 unescaped, and the replace
    // handler writes invalid UTF-8 bytes as U+FFFD instead of throwing.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string value_text(const std::string& value) {
    return json_string(value);
}
std::string value_text(const std::optional<std::string>& value) {
    // An empty optional is written as null, which read_value turns back into none.
    return value ? json_string(*value) : "null";
}
std::string value_text(bool value) {
    return value ? "true" : "false";
}
std::string value_text(std::int32_t value) {
    return fmt::format("{}", value);
}
std::string value_text(std::uint64_t value) {
    return fmt::format("{}", value);
}

// Shortest text that reads back to the same float, with at least one decimal.
std::string value_text(float value) {
    // fmt prints the shortest form that reads back to the same float: 1010.0f prints "1010" and
    // gains ".0", while "1e+20" already has an exponent and "0.5" a point.
    std::string text = fmt::format("{}", finite_float(value));
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

template <class E>
requires std::is_enum_v<E> std::string value_text(E value) {
    // Enumerations are written as their stored names in JSON strings, the same names the read_enum
    // parsers accept.
    return json_string(stored_name(value));
}

std::string value_text(const std::optional<OpeningSide>& value) {
    return value ? value_text(*value) : "null";
}

// An object with one key per line, its keys indented by two more spaces than its closing brace.
template <class Record>
std::string object_text(const Record& record, std::size_t indent) {
    const std::string key_indent(indent + 2, ' ');
    std::string out = "{\n";
    bool first = true;
    visit_fields(record, [&](std::string_view key, const auto& field, Presence) {
        if (!first) out += ",\n";
        first = false;
        out += key_indent;
        out += json_string(key);
        out += ": ";
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Variation>) {
            // A nested Variation goes two spaces deeper: at top level its keys sit four spaces in
            // and its closing brace two.
            out += object_text(field, indent + 2);
        } else {
            out += value_text(field);
        }
    });
    // No newline follows the final closing brace.
    out += '\n';
    out.append(indent, ' ');
    out += '}';
    return out;
}

// Non-UTF-8 bytes of a path become U+FFFD, as the writer would write them anyway.
std::string path_text(const fs::path& path) {
    // Passing the path through the writer's escaping and back means the stored default equals what
    // a written file reads back as.
    return Json::parse(json_string(path.string())).get<std::string>();
}

}  // namespace

TessaroConfig default_settings() {
    TessaroConfig config;
    config.puzzle_db_location = path_text(runtime::data_file_path("lichess_db_puzzle.csv"));
    return config;
}

fs::path settings_file_path() {
    return runtime::data_file_path("settings.json");
}

ParsedSettings parse_settings(std::string_view text, std::stop_token stop) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    const json_records::Salvaged salvaged = json_records::parse_salvaging(text, std::move(stop));
    ParsedSettings parsed;
    parsed.config = default_settings();
    // A text of which nothing could be read gives the defaults, the side filter's included.
    const bool anything = salvaged.value.is_structured() && !salvaged.value.empty();
    const bool fields_read = !anything || read_settings_record(salvaged.value, parsed.config);
    // A top-level value that is neither object nor array, such as 42, gives the defaults and is
    // damaged.
    parsed.damaged = !salvaged.whole || !fields_read || !salvaged.value.is_structured();
    return parsed;
}

std::string settings_json(const TessaroConfig& config) {
    return object_text(config, 0);
}

SettingsFile read_settings_file(std::stop_token stop) {
    SettingsFile file;
    file.config = default_settings();
    const fs::path path = settings_file_path();
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A file that does not exist keeps the Missing state the record starts in, with the defaults.
    if (status.type() == fs::file_type::not_found) return file;
    // Anything but a plain file (a folder, a pipe, a device) is not read, nor replaced.
    file.state = SettingsFileState::Unreadable;
    // fs::status follows symbolic links, so a link to a regular file is read.
    if (ec || !fs::is_regular_file(status)) return file;
    int error = 0;
    auto text = runtime::read_file(path, &error, stop, kMaxSettingsBytes);
    if (!text) {
        // A file removed between the status check and the read counts as Missing rather than
        // Unreadable.
        if (error == ENOENT) file.state = SettingsFileState::Missing;
        return file;
    }
    ParsedSettings parsed = parse_settings(*text, stop);
    // A stop during parsing returns Unreadable with the defaults, discarding the partial record,
    // and update_settings_file would refuse to replace such a file.
    if (stop.stop_requested()) return file;
    file.config = std::move(parsed.config);
    file.state = parsed.damaged ? SettingsFileState::Damaged : SettingsFileState::Read;
    // Only a damaged file keeps its bytes, so keep_bad_copy can save them before the file is
    // overwritten.
    if (parsed.damaged) file.text = std::move(*text);
    return file;
}

SettingsWriteResult update_settings_file(const std::function<void(TessaroConfig&)>& change) {
    // A function-local static mutex lets one writer at a time cover the reread, the change and the
    // replace, so two concurrent changes do not lose each other's edits.
    static std::mutex writer;
    const std::lock_guard turn(writer);
    // Reread with no stop token, so the change applies to the file as it stands now.
    SettingsFile file = read_settings_file();
    if (file.state == SettingsFileState::Unreadable)
        return {SettingsWriteStatus::NotReplaced, "the settings file could not be read; it is left as it is"};
    // The damaged bytes are saved aside first, and if that fails nothing is written.
    if (file.state == SettingsFileState::Damaged && !runtime::keep_bad_copy(settings_file_path(), file.text))
        return {SettingsWriteStatus::NotReplaced,
                "the settings file could not be read nor copied; it is left as it is"};
    // `change` runs while the mutex is held, and std::mutex is not recursive, so it must not call
    // back into a settings writer.
    change(file.config);
    const auto written = runtime::replace_file(settings_file_path(), settings_json(file.config));
    switch (written.status) {
        case runtime::FileWriteStatus::Written:
            return {};
        case runtime::FileWriteStatus::CreateFailed:
            return {SettingsWriteStatus::CreateFailed, written.error, written.error_code};
        case runtime::FileWriteStatus::WriteFailed:
            // WriteFailed, and any status not listed, reaches the final return.
            break;
    }
    return {SettingsWriteStatus::WriteFailed, written.error, written.error_code};
}

SettingsWriteResult write_settings_file(const TessaroConfig& config) {
    // Still rereads first, so an unreadable file is left alone and a damaged one is copied aside
    // before being overwritten.
    return update_settings_file([&](TessaroConfig& stored) { stored = config; });
}

TessaroConfig load_settings(std::stop_token stop) {
    SettingsFile file = read_settings_file(stop);
    // Only a missing file is written: any other may still hold the player's settings.
    if (file.state == SettingsFileState::Missing && !stop.stop_requested()) save_settings(file.config);
    return std::move(file.config);
}

namespace {

void report_failure(const SettingsWriteResult& result) {
    if (result.status == SettingsWriteStatus::WriteFailed ||
        result.status == SettingsWriteStatus::NotReplaced) {
        // CreateFailed and Written print nothing.
        fmt::print(stderr, "Error saving config: {}\n", result.error);
    }
}

}  // namespace

void save_settings(const TessaroConfig& config) {
    report_failure(write_settings_file(config));
}

void change_settings(const std::function<void(TessaroConfig&)>& change) {
    report_failure(update_settings_file(change));
}

void save_window_settings(float window_width, float window_height, bool maximized) {
    // The result is dropped, so no failure is printed.
    update_settings_file([&](TessaroConfig& config) {
        config.window_width = window_width;
        config.window_height = window_height;
        config.maximized = maximized;
    });
}

SettingsNotice check_settings_file() {
    const SettingsFile file = read_settings_file();
    switch (file.state) {
        case SettingsFileState::Read:
        case SettingsFileState::Missing:
            return SettingsNotice::None;
        case SettingsFileState::Damaged:
            // A successful copy is reported, and a failed one falls through to Unreadable. The
            // file itself stays damaged, so the next update_settings_file copies it aside again
            // before writing.
            if (runtime::keep_bad_copy(settings_file_path(), file.text)) return SettingsNotice::KeptAsBad;
            break;
        case SettingsFileState::Unreadable:
            break;
    }
    return SettingsNotice::Unreadable;
}

const TessaroConfig& settings() {
    // Initialised once, safely across threads, on the first call, which may also write a missing
    // file; changes saved later through change_settings are not seen here.
    static const TessaroConfig loaded = load_settings();
    return loaded;
}

}  // namespace velmora
