/*
 * Reads game files into UTF-8 text and installs the parsed games on the App. Database loads pick
 * one of three readers: the line reader, which stops at kMaxFileGames games, for start-up and
 * settings choices; the whole-file reader after Save; and the unscrambler for ".dat" paths. Each
 * load carries a DatabaseFile snapshot of path, size and modification time, which
 * on_settings_database compares to skip a file that has not changed. Files opened in the browser
 * go through on_pgn_file_chosen and then on_pgn_file_read, where a request counter drops answers
 * from older choices. Every collection that is installed goes through set_pgn_games.
 */
#include "games/game_collection.h"

#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "app/app.h"
#include "openings/opening_names.h"
#include "runtime/files.h"
#include "runtime/scramble.h"
#include "text/text.h"
#include "text/utf8.h"

namespace velmora {

namespace {

// The line reader's text reserves this many bytes up front, so appending line by line does not
// keep reallocating for files up to that size.
constexpr std::size_t kLineReaderCapacity = 5'000'000;

// Each line is checked on its own, so in a file that mixes encodings only the lines that are not
// UTF-8 are converted.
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
    // A Latin-1 byte above 0x7F becomes two UTF-8 bytes, so the output is given an extra eighth of
    // room for the growth.
    out.reserve(text.size() + text.size() / 8);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // The length includes the '\n', so the newline is copied with its line; a last line
        // without one takes the rest, e.g. "ab\ncd" gives "ab\n" (3) and then "cd".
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
    PgnGameStarts starts;
    runtime::read_lines(
        path,
        [&](std::string_view line) {
            if (line.ends_with('\r')) line.remove_suffix(1);
            // The count rises on a game's first line before that line is appended, so the first
            // line of game 2001 makes the count 2001 and returns false, which ends read_lines
            // without that line.
            if (starts.begins_game(line) && ++games > kMaxFileGames) return false;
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
    // Unscrambled bytes that are not UTF-8 are treated as unreadable rather than converted.
    if (!text::is_utf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> read_pgn_text(const std::filesystem::path& path, std::stop_token stop) {
    auto bytes = runtime::read_file(path, nullptr, stop);
    if (!bytes) return std::nullopt;
    return utf8_lines(std::move(*bytes));
}

bool is_scrambled_games_path(std::string_view path) {
    // The last four characters are compared without case, so "games.DAT" matches while a path
    // shorter than four characters never does.
    return path.size() >= 4 && text::equals_ignoring_case(path.substr(path.size() - 4), ".dat");
}

namespace {

std::string database_text(const std::string& path, LoadVariant variant, std::stop_token stop) {
    // An unreadable file gives empty text, which parses to an empty collection.
    if (is_scrambled_games_path(path)) return read_scrambled_games(path, stop).value_or("");
    if (variant == LoadVariant::AfterSave) return read_pgn_text(path, stop).value_or("");
    return read_pgn_file(path, stop);
}

}  // namespace

DatabaseFile database_file(std::string path, LoadVariant variant) {
    DatabaseFile file{std::move(path), variant == LoadVariant::AfterSave, std::nullopt, std::nullopt};
    // The error_code overloads leave size or modified unset for a missing file instead of
    // throwing; each call clears `ec` when it succeeds, so one variable serves both.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file.path, ec);
    if (!ec) file.size = size;
    const auto modified = std::filesystem::last_write_time(file.path, ec);
    // The raw tick count is kept only to compare snapshots for equality.
    if (!ec) file.modified = modified.time_since_epoch().count();
    return file;
}

// A file that cannot be read, or a load that fails, installs an empty collection.
Task load_games_task(std::string path, LoadVariant variant) {
    // The snapshot is taken before the job starts, so GamesLoaded reports the file as it was when
    // the load was asked for.
    DatabaseFile file = database_file(path, variant);
    return Task::blocking(
        [path = std::move(path), variant, file](std::stop_token stop) -> Message {
            return msg::GamesLoaded{parse_pgn_games(database_text(path, variant, stop), stop), file};
        },
        msg::GamesLoaded{{}, file});
}

Task load_database(App& app, std::string path, LoadVariant variant) {
    // Recorded at once, so an on_settings_database call that arrives before the games already sees
    // this file.
    app.database_file = database_file(path, variant);
    return load_games_task(std::move(path), variant);
}

Task parse_games_task(runtime::Shared<std::string> text) {
    return Task::job(
        [text = std::move(text)](std::stop_token stop) -> Message {
            // No file is given, so on_games_loaded stores an unset database and the new collection
            // no longer counts as any file's.
            return msg::GamesLoaded{parse_pgn_games(*text, stop)};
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

void set_pgn_games(App& app, runtime::Shared<std::vector<PgnGame>> games) {
    // Both fields hold one list; editing either copies it first.
    app.pgn_db_games = games;
    app.loaded_games = std::move(games);
    refresh_last_move_and_opening(app);
}

void set_pgn_games(App& app, std::vector<PgnGame> games) {
    set_pgn_games(app, runtime::Shared<std::vector<PgnGame>>(std::move(games)));
}

Task on_pgn_database_chosen(App& app, std::optional<std::string> path) {
    if (!path) return Task::none();
    app.settings_page.pgn_path = *path;
    app.settings.pgn_database_path = *path;
    return load_database(app, std::move(*path), LoadVariant::Chosen);
}

Task on_settings_database(App& app, std::optional<std::string> path) {
    if (!path) return Task::none();
    // With no database file recorded, the file is always loaded.
    if (app.database_file && *app.database_file == database_file(*path, LoadVariant::AfterSave))
        return Task::none();
    return load_database(app, std::move(*path), LoadVariant::AfterSave);
}

// Read and parsed in a job, which lets the text go once it is parsed; the answer of an older choice is
// dropped.
Task on_pgn_file_chosen(App& app, std::optional<std::string> path) {
    if (!path) return Task::none();
    // The number rises before the job starts, so a later choice makes this job's answer stale in
    // on_pgn_file_read; clearing the status removes the previous file's message.
    const std::uint64_t request = ++app.pgn_file_request;
    app.pgn_file_status.clear();
    return Task::blocking(
        [request, path = *path](std::stop_token stop) -> Message {
            msg::PgnFileRead read{request, path, false, {}, 0};
            const auto text = read_pgn_text(path, stop);
            // Both an unreadable file and a stop request answer with read=false, shown as "Could
            // not read".
            if (!text || stop.stop_requested()) return read;
            PgnCollection collection = parse_pgn_collection(*text, stop);
            read.read = true;
            read.games = std::move(collection.games);
            // games_in_text can exceed the games kept, which feeds the "Loaded X of Y" message.
            read.games_in_file = collection.games_in_text;
            return read;
        },
        msg::PgnFileRead{request, *path, false, {}, 0});
}

namespace {

// 4798 as "4,798".
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    // Commas are inserted from the right so earlier positions stay valid: "1234567" becomes
    // "1234,567" at 4, then "1,234,567" at 1, and the loop stops at 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

}  // namespace

// A file that cannot be read, or holds no game, leaves the collection as it was; the browser says so.
Task on_pgn_file_read(App& app, msg::PgnFileRead read) {
    if (read.request != app.pgn_file_request) return Task::none();
    const std::string name = std::filesystem::path(read.path).filename().string();
    // The flag is set before either early return, so it covers both failure messages.
    app.pgn_file_failed = !read.read || read.games.empty();
    if (!read.read) {
        app.pgn_file_status = fmt::format("Could not read {}.", name);
        return Task::none();
    }
    if (read.games.empty()) {
        app.pgn_file_status = fmt::format("No games in {}.", name);
        return Task::none();
    }
    app.pgn_file_status.clear();
    // A partial load still installs the games it kept; only the message differs.
    if (read.games.size() < read.games_in_file) {
        app.pgn_file_status = fmt::format("Loaded {} of the {} games in {}.", grouped(read.games.size()),
                                          grouped(read.games_in_file), name);
    }
    // The downloaded text is cleared so that on_load_pgn_path reinstalls these games rather than
    // an older download, and the database file is forgotten so that the next settings check loads
    // the file again.
    app.library_pgn_text.clear();
    app.library_games = std::move(read.games);
    app.database_file.reset();
    set_pgn_games(app, app.library_games);
    return Task::none();
}

Task on_games_loaded(App& app, msg::GamesLoaded loaded) {
    app.database_file = std::move(loaded.database);
    set_pgn_games(app, std::move(loaded.games));
    return Task::none();
}

// The games of the file opened last, or the text downloaded last parsed again. Nothing opened or
// downloaded in this run: nothing to install, and the loaded collection stays.
Task on_load_pgn_path(App& app) {
    // Games from an opened file take precedence over downloaded text.
    if (!app.library_games.empty()) {
        app.database_file.reset();
        set_pgn_games(app, app.library_games);
        return Task::none();
    }
    if (text::trim(*app.library_pgn_text).empty()) return Task::none();
    return parse_games_task(app.library_pgn_text);
}

}  // namespace velmora
