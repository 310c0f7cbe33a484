#include "games/game_collection.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "app/app.h"
#include "openings/opening_names.h"
#include "runtime/scramble.h"
#include "text/utf8.h"

namespace velmora {

namespace {

constexpr std::size_t kLineReaderCapacity = 5'000'000;

void append_latin1(std::string& out, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}

void append_line(std::string& out, std::string_view line) {
    if (text::is_valid_utf8(line))
        out += line;
    else
        append_latin1(out, line);
}

std::optional<std::string> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) {
        bytes.resize(size);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Whatever the size said, read on to the end (a growing file, a pipe).
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::string utf8_lines(std::string text) {
    if (text::is_valid_utf8(text)) return text;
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

std::string read_pgn_file(const std::filesystem::path& path) {
    std::string text;
    text.reserve(kLineReaderCapacity);
    std::ifstream in(path, std::ios::binary);
    if (!in) return text;
    std::size_t games = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[Event ") && ++games > kMaxFileGames) break;
        append_line(text, line);
        text += '\n';
    }
    return text;
}

std::optional<std::string> read_scrambled_games(const std::filesystem::path& path) {
    auto bytes = read_bytes(path);
    if (!bytes) return std::nullopt;
    std::string text = runtime::scramble(*bytes);
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> read_pgn_text(const std::filesystem::path& path) {
    auto bytes = read_bytes(path);
    if (!bytes) return std::nullopt;
    return utf8_lines(std::move(*bytes));
}

bool is_scrambled_games_path(std::string_view path) {
    if (path.size() < 4) return false;
    std::string ending(path.substr(path.size() - 4));
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ending == ".dat";
}

namespace {

// A job reading files; its answer arrives after the current update.
template <class F>
Task file_job(F work) {
    return Task::job(std::move(work));
}

std::string database_text(const std::string& path, LoadVariant variant) {
    if (is_scrambled_games_path(path)) return read_scrambled_games(path).value_or("");
    if (variant == LoadVariant::AfterSave) return read_pgn_text(path).value_or("");
    return read_pgn_file(path);
}

}  // namespace

Task load_games_task(std::string path, LoadVariant variant) {
    return file_job([path = std::move(path), variant]() -> Message {
        return msg::GamesLoaded{parse_pgn_games(database_text(path, variant))};
    });
}

Task parse_games_task(std::string text) {
    return file_job(
        [text = std::move(text)]() -> Message { return msg::GamesLoaded{parse_pgn_games(text)}; });
}

Task pick_pgn_file() {
    runtime::FileDialog dialog;
    dialog.filters = {{"pgn", {"pgn"}}};
    return runtime::pick_file<Message>(std::move(dialog), [](std::optional<std::string> path) -> Message {
        return msg::PgnFileChosen{std::move(path)};
    });
}

void set_pgn_games(App& app, std::vector<PgnGame> games) {
    app.pgn_db_games = games;
    app.loaded_games = std::move(games);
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

Task on_load_pgn_path(App& app) {
    return parse_games_task(app.library_pgn_text);
}

}  // namespace velmora
