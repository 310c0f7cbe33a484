#include "games/game_collection.h"

#include <cstdint>

#include "app/app.h"
#include "openings/opening_names.h"
#include "runtime/files.h"
#include "runtime/scramble.h"
#include "text/text.h"
#include "text/utf8.h"

namespace velmora {

namespace {

constexpr std::size_t kLineReaderCapacity = 5'000'000;

void append_line(std::string& out, std::string_view line) {
    if (text::is_utf8(line))
        out += line;
    else
        text::append_latin1_as_utf8(out, line);
}

}  // namespace

std::string utf8_lines(std::string text) {
    if (text::is_utf8(text)) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        append_line(out, rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return out;
}

std::string read_pgn_file(const std::filesystem::path& path, std::stop_token stop) {
    std::string text;
    text.reserve(kLineReaderCapacity);
    std::size_t games = 0;
    runtime::read_lines(
        path,
        [&](std::string_view line) {
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (line.starts_with("[Event ") && ++games > kMaxFileGames) return false;
            append_line(text, line);
            text += '\n';
            return true;
        },
        stop);
    return text;
}

std::optional<std::string> read_scrambled_games(const std::filesystem::path& path, std::stop_token stop) {
    auto bytes = runtime::read_file(path, nullptr, stop);
    if (!bytes) return std::nullopt;
    std::string text = runtime::scramble(*bytes);
    if (!text::is_utf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> read_pgn_text(const std::filesystem::path& path, std::stop_token stop) {
    auto bytes = runtime::read_file(path, nullptr, stop);
    if (!bytes) return std::nullopt;
    return utf8_lines(std::move(*bytes));
}

bool is_scrambled_games_path(std::string_view path) {
    return path.size() >= 4 && text::equals_ignoring_case(path.substr(path.size() - 4), ".dat");
}

namespace {

std::string database_text(const std::string& path, LoadVariant variant, std::stop_token stop) {
    if (is_scrambled_games_path(path)) return read_scrambled_games(path, stop).value_or("");
    if (variant == LoadVariant::AfterSave) return read_pgn_text(path, stop).value_or("");
    return read_pgn_file(path, stop);
}

}  // namespace

// A file that cannot be read, or a load that fails, installs an empty collection.
Task load_games_task(std::string path, LoadVariant variant) {
    return Task::blocking(
        [path = std::move(path), variant](std::stop_token stop) -> Message {
            return msg::GamesLoaded{parse_pgn_games(database_text(path, variant, stop), stop)};
        },
        msg::GamesLoaded{});
}

Task parse_games_task(std::string text) {
    return Task::job(
        [text = std::move(text)](std::stop_token stop) -> Message {
            return msg::GamesLoaded{parse_pgn_games(text, stop)};
        },
        msg::GamesLoaded{});
}

Task pick_pgn_file() {
    runtime::FileDialog dialog;
    dialog.filters = {{"pgn", {"pgn"}}};
    return runtime::pick_file<Message>(std::move(dialog), [](std::optional<std::string> path) -> Message {
        return msg::PgnFileChosen{std::move(path)};
    });
}

void set_pgn_games(App& app, std::vector<PgnGame> games) {
    // Both fields hold one list; editing either copies it first.
    const runtime::Shared<std::vector<PgnGame>> list(std::move(games));
    app.pgn_db_games = list;
    app.loaded_games = list;
    refresh_last_move_and_opening(app);
}

Task on_pgn_database_chosen(App& app, std::optional<std::string> path) {
    if (!path) return Task::none();
    app.settings_page.pgn_path = *path;
    return load_games_task(std::move(*path), LoadVariant::Chosen);
}

// Read and parsed here, inside update: the interface waits for it.
Task on_pgn_file_chosen(App& app, std::optional<std::string> path) {
    if (!path) return Task::none();
    auto text = read_pgn_text(*path);
    if (!text) return Task::none();
    app.library_pgn_text = std::move(*text);
    set_pgn_games(app, parse_pgn_games(app.library_pgn_text));
    return Task::none();
}

// Nothing opened or downloaded in this run: nothing to parse, and the loaded collection stays.
Task on_load_pgn_path(App& app) {
    if (text::trim(app.library_pgn_text).empty()) return Task::none();
    return parse_games_task(app.library_pgn_text);
}

}  // namespace velmora
