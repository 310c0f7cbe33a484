/*
 * Applies each message to the App state and returns the Task that follows. update visits the
 * message variant and calls the matching overload of on. Most overloads only set a field or hand
 * the message to a controller function. The toolbar's messages are first translated into ordinary
 * messages and dispatched again. Changes to the settings pass through follow_settings, which keeps
 * the language, piece images and engine path in step with them, and flags set here, such as
 * puzzle_db_downloading, are what subscription() reads to start or drop long-lived workers.
 */
#include "app/update.h"

#include <cstdio>
#include <filesystem>

#include "app/closing.h"
#include "app/links.h"
#include "app/settings_tab.h"
#include "app/update_check.h"
#include "board/board_view.h"
#include "board/chess_engine_downloader.h"
#include "board/history.h"
#include "board/modes.h"
#include "board/pieces.h"
#include "board/review_controller.h"
#include "board/setup_editor.h"
#include "board/vs_engine_controller.h"
#include "board/vs_pgn_controller.h"
#include "games/downloads.h"
#include "games/export.h"
#include "games/game_collection.h"
#include "games/report_controller.h"
#include "games/screenshot.h"
#include "openings/explorer_controller.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "puzzles/db.h"
#include "puzzles/judging.h"
#include "puzzles/puzzle_controller.h"
#include "runtime/match.h"
#include "settings/config.h"
#include "text/text.h"

namespace velmora {

namespace {

// Without a window id there is nothing to maximize; otherwise the window follows the saved
// maximized setting.
Task on(App& app, msg::WindowIdReceived m) {
    app.window_id = m.id;
    if (!m.id) return Task::none();
    return runtime::maximize_window<Message>(app.settings.maximized);
}

// Until this arrives the output is empty and sounds stay silent; a null output, when no device
// opened, keeps them silent.
Task on(App& app, msg::AudioOpened m) {
    app.audio_output = std::move(m.output);
    return Task::none();
}

// What follows the settings in force: the language of every page, the piece images and the engine's
// path. A new language also rewrites the moves already listed.
void follow_settings(App& app) {
    const TessaroConfig& settings = app.settings;
    const Language lang = settings.lang;
    // The old language is read before current_language is overwritten, since retranslate_moves
    // needs it to rewrite the moves already listed.
    const Language before = app.current_language;
    // Each page that keeps its own copy of the language receives the new one, whether or not it
    // changed.
    app.current_language = lang;
    app.language_copy = lang;
    app.search_tab.language = lang;
    app.search_tab.theme_choice.language = lang;
    app.search_tab.opening_choice.language = lang;
    app.search_tab.variation_choice.language = lang;
    if (before != lang) retranslate_moves(app, before);
    // Piece images are loaded only when the piece theme differs from the one in use, so repeated
    // calls with unchanged settings load nothing.
    if (app.search_tab.piece_theme != settings.piece_theme) {
        app.search_tab.piece_theme = settings.piece_theme;
        app.piece_images = load_piece_set(settings.piece_theme);
        app.search_tab.promotion_icons = piece_preview_paths(settings.piece_theme);
    }
    // An unset engine path becomes an empty string.
    app.engine_settings.engine_path = settings.engine_path.value_or("");
}

// Filling the page only on entry from another page keeps the edits made on the Settings page when
// it is selected again.
Task on(App& app, msg::SelectPage m) {
    // The tab shows the settings as they are in force now, whoever changed them since.
    if (m.page == Page::Settings && app.page != Page::Settings)
        fill_settings_page(app.settings_page, app.settings);
    app.page = m.page;
    return Task::none();
}

// Save has written the tab's values and put them in force; the database it names is loaded.
Task on(App& app, msg::SettingsSaved m) {
    // A save that produced no config changes nothing and loads no database.
    if (!m.config) return Task::none();
    follow_settings(app);
    // The database loaded is the one named in the saved config.
    return on_settings_database(app, m.config->pgn_database_path);
}

Task on(App& app, msg::EventOccurred m) {
    using namespace runtime::event;
    // A close request goes to on_close_request; a resize copies the new size into the settings.
    if (std::holds_alternative<CloseRequested>(m.event)) return on_close_request(app);
    if (const auto* resized = std::get_if<Resized>(&m.event)) {
        app.settings.window_width = resized->width;
        app.settings.window_height = resized->height;
        return Task::none();
    }
    // Only keys that no widget captured arrive here (see subscription()), so arrows typed in a
    // text field never step the board. Left and Right page through puzzles in puzzle mode and step
    // the game back or forward elsewhere.
    if (const auto* key = std::get_if<KeyPressed>(&m.event)) {
        const bool puzzle_mode = app.mode == BoardMode::Puzzle;
        if (key->key == Key::Left) {
            return puzzle_mode ? on(app, msg::PreviousPuzzle{}) : on_takeback(app);
        }
        if (key->key == Key::Right) {
            return puzzle_mode ? on(app, msg::NextPuzzle{}) : on_step_forward(app);
        }
    }
    return Task::none();
}

Task on(App& app, msg::EngineFileChosen m) {
    if (!m.path) return Task::none();
    // The trimmed path is written to the settings page's text, the settings in force, the engine
    // settings and the saved config alike.
    const std::string path(text::trim_unicode(*m.path));
    app.settings_page.engine_path_text = path;
    app.settings.engine_path = path;
    app.engine_settings.engine_path = path;
    // change_settings receives a callback that sets only the engine path in the config.
    change_settings([&](TessaroConfig& config) { config.engine_path = path; });
    std::error_code ec;
    // A path that does not exist, or whose check fails and sets ec, is still kept; only the error
    // text is set.
    if (!std::filesystem::exists(path, ec)) {
        app.engine_download.error_text =
            "Selected manual engine file is un-resolvable or missing from system paths.";
    }
    return Task::none();
}

Task on(App& app, msg::RefreshPositionTasks) {
    // The opening name is always looked up; the database is reloaded at its start only when one is
    // configured.
    std::vector<Task> tasks{opening_name_for_game(app)};
    if (const auto& database = app.settings.pgn_database_path)
        tasks.push_back(load_database(app, *database, LoadVariant::AtStart));
    return Task::batch(std::move(tasks));
}

Task on(App& app, msg::PgnDatabaseChosen m) {
    return on_pgn_database_chosen(app, std::move(m.path));
}
Task on(App&, msg::OpenPgnFile) {
    return pick_pgn_file();
}
Task on(App& app, msg::PgnFileChosen m) {
    return on_pgn_file_chosen(app, std::move(m.path));
}
Task on(App& app, msg::LoadPgnPath) {
    return on_load_pgn_path(app);
}
Task on(App& app, msg::PgnFileRead m) {
    return on_pgn_file_read(app, std::move(m));
}
Task on(App& app, msg::GamesLoaded m) {
    return on_games_loaded(app, std::move(m));
}
// Pasted text is only stored here; on_load_pgn_text is called only when LoadPgnText arrives.
Task on(App& app, msg::PgnTextChanged m) {
    app.pasted_pgn_text = std::move(m.text);
    return Task::none();
}

Task on(App& app, msg::LoadPgnText) {
    return on_load_pgn_text(app);
}
Task on(App& app, msg::MasterGameFetched m) {
    return on_master_game_fetched(app, std::move(m));
}
Task on(App& app, msg::PgnAutoMove) {
    return on_pgn_auto_move(app);
}
Task on(App& app, msg::ReviewGame) {
    return on_review_game(app);
}
Task on(App& app, msg::ReviewFinished m) {
    return on_review_finished(app, std::move(m));
}

// Typed usernames and colours are only stored; nothing is fetched until the matching Fetch
// message.
Task on(App& app, msg::LichessUsernameChanged m) {
    app.lichess_username = std::move(m.text);
    return Task::none();
}
Task on(App& app, msg::LichessColorChanged m) {
    app.lichess_color = m.color;
    return Task::none();
}
Task on(App& app, msg::FetchLichessGames) {
    return on_fetch_lichess_games(app);
}
Task on(App& app, msg::LichessGamesFetched m) {
    return on_lichess_games_fetched(app, std::move(m));
}
Task on(App& app, msg::ChessComUsernameChanged m) {
    app.chesscom_username = std::move(m.text);
    return Task::none();
}
Task on(App& app, msg::ChessComColorChanged m) {
    app.chesscom_color = m.color;
    return Task::none();
}
Task on(App& app, msg::FetchChessComGames) {
    return on_fetch_chesscom_games(app);
}
Task on(App& app, msg::ChessComGamesFetched m) {
    return on_chesscom_games_fetched(app, std::move(m));
}

Task on(App& app, msg::OpenReport) {
    app.report_open = true;
    return Task::none();
}
Task on(App& app, msg::Report&& m) {
    return report_update(app, std::move(m.message));
}
Task on(App& app, msg::RefreshExplorer) {
    return refresh_explorer(app);
}
Task on(App& app, msg::ExplorerLoaded m) {
    return on_explorer_loaded(app, std::move(m));
}
Task on(App& app, msg::ExplorerWake) {
    return on_explorer_wake(app);
}
Task on(App& app, msg::ExplorerStoreDue) {
    return on_explorer_store_due(app);
}
Task on(App& app, msg::ExplorerCacheStored m) {
    return on_explorer_cache_stored(app, std::move(m));
}
Task on(App& app, msg::ExplorerCacheRead m) {
    return on_explorer_cache_read(app, std::move(m));
}
Task on(App& app, msg::ToggleExplorer) {
    return toggle_explorer(app);
}
Task on(App& app, msg::OpenGame m) {
    return open_game(app, m);
}

Task on(App& app, msg::GameSearchChanged m) {
    app.game_search_text = std::move(m.text);
    return Task::none();
}

Task on(App&, msg::OpenUrl m) {
    return open_link(std::move(m.url));
}

Task on(App& app, msg::LinkOpened m) {
    on_link_opened(app, m);
    return Task::none();
}

Task on(App& app, msg::CloseUpdateBanner) {
    // Clears the update information that the banner came from.
    app.update_info.reset();
    return Task::none();
}

Task on(App& app, msg::DismissSettingsNotice) {
    app.settings_notice = SettingsNotice::None;
    return Task::none();
}

Task on(App& app, msg::TogglePanel) {
    // Toggles rather than sets, so each message flips the panel whatever its current state.
    app.panel_on = !app.panel_on;
    return Task::none();
}

Task on(App& app, msg::ToggleViewOption) {
    app.view_option = !app.view_option;
    return Task::none();
}

Task on(App& app, msg::Takeback) {
    return on_takeback(app);
}
Task on(App& app, msg::StepForward) {
    return on_step_forward(app);
}
Task on(App& app, msg::GoToPly m) {
    return on_go_to_ply(app, m.ply);
}
Task on(App& app, msg::ResetGame) {
    return on_reset_game(app);
}
Task on(App& app, msg::PlayMoveText m) {
    return on_play_move_text(app, m.san);
}
Task on(App& app, msg::RestoreMainLine) {
    return on_restore_main_line(app);
}

// Exports and saving the game.
Task on(App&, msg::SaveGamePgn) {
    return pick_game_save_path();
}
Task on(App& app, msg::GamePgnPathChosen m) {
    on_game_pgn_path_chosen(app, m.path);
    return Task::none();
}
Task on(App&, msg::AppendGamePgn) {
    return pick_pgn_to_append();
}
Task on(App& app, msg::AppendPgnPathChosen m) {
    return on_append_pgn_path_chosen(app, m.path);
}
Task on(App& app, msg::PuzzleReplyDue m) {
    return play_puzzle_reply(app, m);
}
Task on(App& app, msg::GamePgnAppended m) {
    on_game_pgn_appended(app, m);
    return Task::none();
}
Task on(App&, msg::ScreenshotTaken m) {
    return pick_screenshot_path(std::move(m.screenshot), m.board);
}
Task on(App&, msg::ScreenshotPathChosen m) {
    on_screenshot_path_chosen(m);
    return Task::none();
}
Task on(App& app, msg::PdfPathChosen m) {
    on_pdf_path_chosen(app, m.path);
    return Task::none();
}
Task on(App& app, msg::PuzzlePgnPathChosen m) {
    on_puzzle_pgn_path_chosen(app, m.path);
    return Task::none();
}

Task on(App& app, msg::SquareClicked m) {
    return on_square_clicked(app, m.square);
}
Task on(App& app, msg::PieceDropped m) {
    return on_piece_dropped(app, m);
}
Task on(App& app, msg::DropZonesFound m) {
    return on_drop_zones_found(app, m);
}
Task on(App& app, msg::ArrowStart m) {
    return on_arrow_start(app, m.square);
}
Task on(App& app, msg::ArrowHover m) {
    return on_arrow_hover(app, m.square);
}
Task on(App& app, msg::ArrowEnd m) {
    return on_arrow_end(app, m.square);
}

Task on(App& app, msg::SetMode m) {
    // Every change of mode is followed by a fresh lookup of the opening name.
    set_mode(app, m.mode);
    return opening_name_for_game(app);
}
Task on(App& app, msg::SetPlaySide m) {
    // The opening name is looked up again only when set_play_side returns true.
    return set_play_side(app, m.side) ? opening_name_for_game(app) : Task::none();
}

Task on(App&, msg::LoadBookClicked) {
    return on_load_book_clicked();
}
Task on(App& app, msg::BookFileChosen m) {
    return on_book_file_chosen(app, std::move(m.path));
}
Task on(App& app, msg::BookSelected m) {
    return on_book_selected(app, std::move(m.label));
}
Task on(App& app, msg::PlayUciMove m) {
    return on_play_uci_move(app, m.uci);
}

Task on(App& app, msg::SetEvalBar m) {
    // The eval-bar, hints and course switches set their flags directly rather than through the
    // settings tab, so follow_settings does not run for them.
    app.eval_bar_on = m.value;
    return Task::none();
}

Task on(App& app, msg::SetHints m) {
    app.hints_on = m.value;
    return Task::none();
}

Task on(App& app, msg::SetTraining m) {
    std::printf("PGN ARROWS = %s\n", m.value ? "true" : "false");
    app.training_on = m.value;
    return Task::none();
}

Task on(App& app, msg::SetCourse m) {
    app.course_on = m.value;
    return Task::none();
}

Task on(App& app, msg::SettingsTab m) {
    // follow_settings runs after every settings-tab message, so a change made on the page takes
    // effect at once, saved or not.
    Task task = settings_update(app.settings_page, app.settings, std::move(m.message));
    follow_settings(app);
    return task;
}

// Nothing follows a sent engine command; the overload gives this message type its handler.
Task on(App&, msg::EngineCommandSent) {
    return Task::none();
}

Task on(App& app, msg::OpenSetup) {
    open_setup(app);
    return Task::none();
}

Task on(App& app, msg::SetupPage m) {
    return setup_page_update(app, std::move(m.message));
}

Task on(App& app, msg::UpdateCheckFinished m) {
    on_update_check_finished(app, m.info);
    return Task::none();
}

Task on(App& app, msg::EngineInstall m) {
    return on_engine_install(app, std::move(m.event));
}

Task on(App& app, msg::ToggleFavorite) {
    toggle_favorite(app);
    return Task::none();
}

Task on(App& app, msg::StartPuzzleDbDownload) {
    // Setting the flag makes subscription() add the download worker; nothing is started here.
    app.puzzle_db_downloading = true;
    app.download_status_text.clear();  // the last failure's text is not this run's progress
    return Task::none();
}

Task on(App& app, msg::PuzzleDbDownloadProgress m) {
    app.download_status_text = std::move(m.text);
    // A failure clears the flag, which drops the worker from the subscriptions, while its text
    // stays for the page to show.
    if (m.failed) app.puzzle_db_downloading = false;
    return Task::none();
}

Task on(App& app, msg::PuzzleDbDownloaded) {
    // Success ends the worker the same way and marks the database as present.
    app.puzzle_db_downloading = false;
    app.puzzle_db_exists = true;
    return Task::none();
}

// The toolbar's controls stand for other messages.
Message translate_toolbar(ToolbarMessage m) {
    namespace tm = toolbar_msg;
    using namespace settings_msg;
    // Flip, coordinates, sound and auto-load go through the settings tab, so they change the
    // settings and pass through follow_settings like the page's own controls. The rest map one to
    // one onto plain messages.
    return runtime::match(
        std::move(m), [](tm::Flip t) -> Message { return msg::SettingsTab{SetFlipBoard{t.value}}; },
        [](tm::Coordinates t) -> Message { return msg::SettingsTab{SetShowCoordinates{t.value}}; },
        [](tm::EvalBar t) -> Message { return msg::SetEvalBar{t.value}; },
        [](tm::Hints t) -> Message { return msg::SetHints{t.value}; },
        [](tm::Training t) -> Message { return msg::SetTraining{t.value}; },
        [](tm::Course t) -> Message { return msg::SetCourse{t.value}; },
        [](tm::Panel) -> Message { return msg::TogglePanel{}; },
        [](tm::Sound t) -> Message { return msg::SettingsTab{SetPlaySound{t.value}}; },
        [](tm::AutoLoad t) -> Message { return msg::SettingsTab{SetAutoLoadNext{t.value}}; },
        [](tm::Report) -> Message { return msg::OpenReport{}; },
        [](tm::PlaySideSelected t) -> Message { return msg::SetPlaySide{t.side}; },
        [](tm::Reset) -> Message { return msg::ResetGame{}; },
        [](tm::StartEngine) -> Message { return msg::StartEngine{}; },
        [](tm::StopEngine) -> Message {
            return msg::StopEngine{false, std::nullopt};
        },
        [](tm::Takeback) -> Message { return msg::Takeback{}; },
        [](tm::Prev) -> Message { return msg::PreviousPuzzle{}; },
        [](tm::Next) -> Message { return msg::NextPuzzle{}; },
        [](tm::Redo) -> Message { return msg::RedoPuzzle{}; },
        [](tm::Fav) -> Message { return msg::ToggleFavorite{}; },
        [](tm::Hint) -> Message { return msg::ShowHint{}; },
        [](tm::Setup) -> Message { return msg::OpenSetup{}; },
        [](tm::Review) -> Message { return msg::ReviewGame{}; },
        [](tm::MainLine) -> Message { return msg::RestoreMainLine{}; },
        [](tm::Go) -> Message { return msg::GoToPuzzle{}; },
        [](tm::PuzzleNumberChanged t) -> Message { return msg::PuzzleNumberChanged{std::move(t.text)}; });
}

Task on(App& app, msg::Toolbar m) {
    // The translated message goes back through update, so it reaches the same handler it would
    // have reached if sent directly.
    return update(app, translate_toolbar(std::move(m.message)));
}

}  // namespace

// Every message type has its one handler, an overload of `on`; a type without one does not compile.
Task update(App& app, Message message) {
    // The message is moved out as its variant, and each alternative is moved into its handler.
    return std::visit([&](auto&& m) -> Task { return on(app, std::move(m)); },
                      static_cast<MessageVariant&&>(std::move(message)));
}

}  // namespace velmora
