/*
 * Builds the application state the program starts with, from the given settings and the files of
 * the data and working folders. Each optional file (openings.json, player_ids.txt) is read through
 * read_data_file, and when there is no text or no parse its field keeps the initialiser from App.
 * The board and the board editor get their own square-name tables from build_square_ids. The
 * puzzle search tab is restored from the last search the settings recorded, through
 * search_tab_from. The one-argument boot hands the process-wide settings() to the two-argument
 * one.
 */
#include "app/boot.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/settings_tab.h"
#include "app/sound.h"
#include "board/pieces.h"
#include "games/player_report.h"
#include "l10n/lang.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "runtime/data_folder.h"
#include "runtime/files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The name is resolved inside the data folder; no value comes back when runtime::read_file gives
// none.
std::optional<std::string> read_data_file(std::string_view name) {
    return runtime::read_file(runtime::data_file_path(name));
}

// Both tables are cleared first, so a repeat call replaces the names rather than adding a second
// set. For example, prefix "editor-" gives "editor-0" … "editor-63", and by_id["editor-12"] is 12.
void build_square_ids(std::string_view prefix, std::vector<std::string>& ids,
                      std::unordered_map<std::string, int>& by_id) {
    ids.clear();
    by_id.clear();
    for (int square = 0; square < 64; ++square) {
        ids.push_back(fmt::format("{}{}", prefix, square));
        by_id.emplace(ids.back(), square);
    }
}

// With no side saved, kNoSide is used; otherwise the side's underlying value.
std::uint8_t search_side(const std::optional<OpeningSide>& side) {
    return side ? static_cast<std::uint8_t>(*side) : kNoSide;
}

SearchTabState search_tab_from(const TessaroConfig& settings) {
    SearchTabState tab;
    tab.min_rating = settings.last_min_rating;
    tab.max_rating = settings.last_max_rating;
    tab.min_popularity = settings.last_min_popularity;
    tab.theme_choice = {settings.lang, settings.last_theme};
    tab.opening_choice = {settings.lang, settings.last_opening};
    tab.variation_choice = {settings.last_variation, settings.lang};
    tab.side = search_side(settings.last_opening_side);
    tab.language = settings.lang;
    tab.piece_theme = settings.piece_theme;
    // The promotion icons follow the same piece theme as the board.
    tab.promotion_icons = piece_preview_paths(settings.piece_theme);
    return tab;
}

}  // namespace

App boot(bool puzzle_db_exists) {
    return boot(puzzle_db_exists, settings());
}

App boot(bool puzzle_db_exists, const TessaroConfig& settings) {
    App app;
    app.puzzle_db_exists = puzzle_db_exists;
    app.settings_notice = check_settings_file();
    app.current_language = settings.lang;
    app.language_copy = settings.lang;

    // A missing or unparsable openings.json leaves the opening library empty.
    if (auto text = read_data_file("openings.json"))
        if (auto library = read_opening_library(*text)) app.opening_library = std::move(library->openings);

    app.settings = settings;
    if (settings.trainer_book_path) app.selected_book_label = book_label(*settings.trainer_book_path);
    // These folders are relative to the working folder, and errors are ignored so boot cannot fail
    // here; "bin" is then searched for opening books.
    for (const char* folder : {"bin", "puzzles/", "user_data"}) {
        std::error_code ignored;
        fs::create_directories(folder, ignored);
    }

    app.book_files = list_opening_books("bin");
    // This runs after the opening library and the settings are already in the app.
    build_opening_names(app);

    app.status_text = StatusLine::key("use_search");

    // With no engine path saved, the path is empty.
    app.engine_settings.engine_path = settings.engine_path.value_or("");
    app.engine_settings.search_limit = settings.engine_limit;
    app.engine_settings.start_fen = std::string(chess::Position::kStartFen);

    app.search_tab = search_tab_from(settings);
    fill_settings_page(app.settings_page, settings);

    build_square_ids("", app.square_ids, app.square_by_id);
    app.piece_images = load_piece_set(settings.piece_theme);

    // The editor's prefix keeps its square names apart from the main board's "0" to "63".
    build_square_ids("editor-", app.board_editor.square_ids, app.board_editor.square_by_id);
    board_editor_reset(app.board_editor);

    if (auto text = read_data_file("player_ids.txt")) {
        PlayerIds ids = parse_player_ids(*text);
        app.lichess_id = std::move(ids.lichess);
        app.chesscom_id = std::move(ids.chesscom);
        // The default report status is replaced only when the file reported a problem.
        if (!ids.problem.empty()) app.report_status = std::move(ids.problem);
    }
    return app;
}

}  // namespace velmora
