#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/settings_page.h"
#include "app/version_info.h"
#include "board/board_game.h"
#include "board/board_mode.h"
#include "board/engine.h"
#include "board/engine_download.h"
#include "board/setup_page.h"
#include "chess/pgn.h"
#include "chess/position.h"
#include "chess/types.h"
#include "games/database_file.h"
#include "games/explorer_rows.h"
#include "games/player_report.h"
#include "l10n/status_line.h"
#include "openings/explorer_types.h"
#include "openings/lichess_book.h"
#include "openings/opening_library.h"
#include "openings/polyglot.h"
#include "puzzles/puzzles.h"
#include "puzzles/search_tab.h"
#include "runtime/shared.h"
#include "settings/config.h"
#include "settings/enums.h"

namespace velmora {

// The sound module's handle on the opened audio device.
struct AudioOutput;

// (from, to) squares, a1 = 0.
using SquarePair = std::pair<int, int>;

// The whole application state. The initialisers are the start values where they are constants;
// `boot` fills in the rest. Only `update` changes it afterwards. The runtime copies and compares it
// around every message, so big collections and the game's lines are runtime::Shared.
struct App {
    // Shell, layout and window.
    std::optional<std::uint64_t> window_id;
    Language current_language = Language::English;
    Language language_copy = Language::English;  // the current-puzzle page's language
    Page page = Page::SearchPuzzles;
    bool panel_on = true;
    bool view_option = true;     // the review report shows its per-side details
    TessaroConfig settings;      // the settings in force; writers of settings.json change them too
    SettingsPage settings_page;  // the settings page's draft of them
    std::optional<VersionInfo> update_info;
    // The last link that could not be opened and why, told beside the control that has that link.
    std::string failed_link;
    std::string link_failure;
    bool setup_open = false;
    bool report_open = false;
    std::string game_search_text;
    std::shared_ptr<AudioOutput> audio_output;  // null: no output device, no sounds
    bool puzzle_db_exists = false;
    SettingsNotice settings_notice = SettingsNotice::None;  // shown above every screen until dismissed

    // The game on the board, replaced whole by a new game.
    BoardGame game;
    runtime::Shared<std::string> pasted_pgn_text;

    // Engine.
    float eval_score = 0.0f;  // pawns from White's side; +-100 for a mate
    EngineSettings engine_settings;
    std::optional<EngineSender> engine_sender;
    bool engine_stopped = true;
    std::uint64_t engine_starts = 0;  // counts the starts: each start gets a worker of its own
    bool close_pending = false;       // a close request waits for the worker's handshake or its end
    std::string engine_fen;           // the position the evaluation, lines, best move and arrows are of
    std::string engine_eval_text;
    std::vector<std::string> engine_lines;
    std::string engine_best_move;
    std::optional<SquarePair> best_move_arrow;
    std::array<std::optional<SquarePair>, 3> pv_arrows;
    std::string engine_failure;  // why the engine last stopped by itself; shown beside the board
    EngineDownloadState engine_download;

    // Board marks and input.
    std::optional<int> selected_square;
    std::optional<int> last_move_from;
    std::optional<int> last_move_to;
    std::optional<int> hint_square;
    std::optional<SquarePair> hint_arrow;
    bool drawing_arrow = false;
    int arrow_start = 0;
    int arrow_end = 0;
    std::vector<SquarePair> user_arrows;
    std::vector<std::string> square_ids;  // square n's container is named "n"
    std::unordered_map<std::string, int> square_by_id;
    std::vector<std::string> piece_images;  // wP wR wN wB wQ wK bP bR bN bB bQ bK; empty paths: font glyphs

    // Play modes and toggles.
    BoardMode mode = BoardMode::Puzzle;
    PlaySide play_side = PlaySide::BothSides;
    chess::Color user_color = chess::Color::White;
    bool eval_bar_on = true;
    bool hints_on = true;
    bool training_on = true;
    bool course_on = true;
    bool reviewing = false;
    std::uint64_t review_request = 0;  // counts the reviews asked for; only the last one's answer counts
    BoardEditor board_editor;

    // Puzzles.
    runtime::Shared<std::vector<Puzzle>> puzzles;
    std::size_t puzzle_index = 0;
    std::size_t next_move_index = 1;
    chess::Position puzzle_board = chess::Position::startpos();
    chess::Color puzzle_side = chess::Color::White;
    std::string puzzle_fen;
    PuzzleStatus puzzle_status = PuzzleStatus::NoMorePuzzles;
    StatusLine status_text;  // the puzzle's prompt and feedback
    std::string puzzle_number_text = "1";
    std::optional<FavoriteToggleFailure> favorite_failure;  // why the last "☆ Fav" changed nothing
    std::string puzzle_export_status;  // what the last puzzle export could not do; empty when it did all
    SearchTabState search_tab;
    bool puzzle_db_downloading = false;
    std::string download_status_text;

    // Openings.
    runtime::Shared<std::vector<OpeningEntry>> opening_library;
    runtime::Shared<std::unordered_map<std::string, std::string>> opening_names;  // FEN prefix -> label
    std::string opening_label;
    runtime::Shared<ExplorerCache> explorer_cache;
    bool explorer_cache_reading = false;  // megadatabase.json is read after the window opens
    bool explorer_waiting = false;        // an explorer request waits for that read
    bool explorer_on = true;
    ExplorerRequests explorer_requests;  // one at a time, the board's position first, then the crawl
    ExplorerWrites explorer_writes;      // megadatabase.json written a few seconds after new answers
    std::optional<std::string> selected_book_label;
    std::vector<std::string> book_files;
    std::vector<BookMove> trainer_book_moves;
    std::optional<BookCheck> trainer_book_check;  // what the first look at the book found

    // Games, explorer lists and reports.
    runtime::Shared<std::vector<PgnGame>> pgn_db_games;
    runtime::Shared<std::vector<PgnGame>> loaded_games;
    runtime::Shared<std::string> library_pgn_text;  // of the last download
    // The games of the last file opened with Open File, its text not kept; "Paste & Analyze" installs
    // them again. Empty when a download came after it.
    runtime::Shared<std::vector<PgnGame>> library_games;
    std::uint64_t pgn_file_request =
        0;  // counts the files chosen with Open File; only the last one's answer counts
    // What the last file chosen with Open File gave when it was not all its games, and whether it
    // gave none.
    std::string pgn_file_status;
    bool pgn_file_failed = false;
    // The database file the collection was loaded from (or is being loaded from); none when it came
    // from elsewhere.
    std::optional<DatabaseFile> database_file;
    runtime::Shared<std::vector<ExplorerRow>> explorer_rows;
    runtime::Shared<std::vector<ExplorerGameEntry>> explorer_game_list;
    std::vector<SquarePair> explorer_arrows;
    std::string explorer_best_move;
    std::string explorer_summary;
    std::string lichess_username;
    std::string chesscom_username;
    std::string lichess_status;
    std::string chesscom_status;
    std::uint8_t lichess_color = 0;  // 0 White, anything else Black
    std::uint8_t chesscom_color = 0;
    bool lichess_fetching = false;
    bool chesscom_fetching = false;
    bool lichess_status_failed = false;  // the status line tells of a failure
    bool chesscom_status_failed = false;
    std::uint64_t lichess_request = 0;  // counts the downloads asked for; only the last one's answer counts
    std::uint64_t chesscom_request = 0;
    std::string lichess_id;
    std::string chesscom_id;
    std::string report_status = "Ready to analyze your chess profile.";
    std::optional<PlayerReport> lichess_report;
    std::optional<PlayerReport> chesscom_report;
    bool report_loading = false;
    bool lichess_report_pending = false;  // started by the last GenerateReport, not answered yet
    bool chesscom_report_pending = false;
    std::uint64_t report_request = 0;          // counts GenerateReport: answers of an older one are dropped
    std::vector<std::string> report_failures;  // why a source of the last GenerateReport gave no report

    bool operator==(const App&) const = default;
};
static_assert(std::equality_comparable<App>, "the loop skips the view after messages that changed nothing");

}  // namespace velmora
