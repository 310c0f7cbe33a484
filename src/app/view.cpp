/*
 * Builds the whole window from App as a tree of ui elements. choose_screen picks one screen by
 * fixed priority, and screen_view builds it: the engine dialog, the update banner, the setup
 * editor, the report, the main layout or the puzzle-database dialog. Every screen but the engine
 * dialog goes under the toolbar. The settings-file notice sits either at the top of the side panel
 * or above the whole screen. notice_in_panel makes that choice, and notice_line_height lets
 * main_layout take the line's height from the board. Pages with their own message types are mapped
 * into Message, so the update code receives one type.
 */
#include "app/view.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/styles.h"
#include "app/theme.h"
#include "app/version.h"
#include "board/board_view.h"
#include "board/chess_engine_downloader.h"
#include "board/history.h"
#include "board/notation_page.h"
#include "board/setup_editor.h"
#include "games/dashboard.h"
#include "games/db_page.h"
#include "games/downloads.h"
#include "l10n/lang.h"
#include "openings/opening_controller.h"
#include "puzzles/db.h"
#include "puzzles/puzzle_pages.h"
#include "ui/ui.h"

namespace velmora {

namespace {

// Binds the view builders (column, row, text, button and the rest) to Message for this file.
VELMORA_UI_WIDGETS(Message)

using ui::rgb;

// Base red for failure text; error_box_text adjusts it to the box it sits on.
constexpr ui::Color kErrorText = rgb(0.9f, 0.3f, 0.3f);
// Used as is, with no adjustment for the background.
constexpr ui::Color kLinkFailed = rgb(0.8f, 0.2f, 0.2f);

// A failure line in an error box over `below`, its red made readable on the box.
ui::Color error_box_text(const App& app, ui::Color below) {
    // The text must stand out against the box's colour as seen over `below`, not against the box
    // colour alone.
    return styles::status_text(kErrorText, styles::seen_through(styles::error_box(theme(app)), below));
}

constexpr std::string_view kChannelUrl = "https://www.youtube.com/@velmora-chess";

// An unset path counts as empty and so is never present. The error_code overload of exists returns
// false instead of throwing, so a filesystem failure also counts as absent and brings up the
// engine dialog.
bool engine_file_present(const App& app) {
    const std::string path = app.settings.engine_path.value_or("");
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

Element download_progress(const EngineDownloadState& d) {
    // A server that gives no size leaves only the bytes so far to tell, and no share of a whole.
    const bool sized = d.total_bytes > 0;
    // With a known total both sizes show; otherwise only the bytes written so far.
    const std::string data = sized ? fmt::format("📥 Data: {} / {}", format_byte_size(d.written_bytes),
                                                 format_byte_size(d.total_bytes))
                                   : fmt::format("📥 Data: {}", format_byte_size(d.written_bytes));
    // The bar always gets d.percent on a 0 to 100 scale, while the percentage label is blank when
    // the size is unknown.
    return column({row({text(data).size(14).color(rgb(0.7f, 0.75f, 0.8f)), horizontal_space(),
                        text(fmt::format("⚡ Speed: {:.2f} MB/s", d.speed_mib_s))
                            .size(14)
                            .color(rgb(0.1f, 0.75f, 0.35f))}),
                   progress_bar(0, 100, d.percent),
                   row({text(d.written_bytes > 0 ? "Syncing binary chunk distribution..."
                                                 : "Initializing link validation...")
                            .size(15),
                        horizontal_space(),
                        text(sized ? fmt::format("{:.1f}%", d.percent) : std::string())
                            .size(15)
                            .color(rgb(0.12f, 0.52f, 0.92f))})})
        .spacing(8)
        .width(450);
}

Element engine_actions(const App& app) {
    const EngineDownloadState& d = app.engine_download;
    auto actions = column().spacing(12).align_x(ui::Align::Center);
    // A failed earlier attempt shows its reason above the buttons, which still offer a retry.
    if (d.error_text) {
        const ui::Theme t = theme(app);
        // The failure text must read against the card's colour over the page's background.
        const ui::Color card =
            styles::seen_through(styles::engine_dialog_card(t), *styles::engine_dialog_page(t).background);
        actions.push(container(text(fmt::format("❌ Verification failure: {}", *d.error_text))
                                   .size(14)
                                   .color(error_box_text(app, card)))
                         .padding(12)
                         .style(styles::error_box));
    }
    // Both buttons are always offered when no download is running, whether or not an error is
    // shown.
    actions.push(button(text("🔍 Repair Integrity & Install Engine").size(15))
                     .padding(14, 32)
                     .style(styles::install_button)
                     .on_press(msg::EngineInstall{engine_download_msg::StartRequested{}}));
    // Without network access a user can still point the program at an engine already on disk.
    actions.push(button(text("📂 Choose Engine File").size(15))
                     .padding(14, 32)
                     .style(styles::install_button)
                     .on_press(msg::SettingsTab{settings_msg::SelectEngineFile{}}));
    return actions;
}

Element engine_dialog(const App& app) {
    const EngineDownloadState& d = app.engine_download;
    auto card = column({text("🚀 Stockfish Engine Structural Integrity Core").size(32), space().height(8),
                        text("Velmora has detected that your configured engine path is invalid or the file "
                             "is missing. The "
                             "system will automatically sync the settings to repair the required components.")
                            .size(14)
                            .line_height(1.3f)
                            .width(550)
                            .align_x(ui::Align::Center)
                            .color(rgb(0.5f, 0.6f, 0.7f)),
                        space().height(25), d.downloading ? download_progress(d) : engine_actions(app)})
                    .align_x(ui::Align::Center);
    // The card sits centred in a container that fills the window and carries the page style.
    return container(container(std::move(card)).padding(30).style(styles::engine_dialog_card))
        .width(ui::Fill)
        .height(ui::Fill)
        .center()
        .style(styles::engine_dialog_page);
}

// A link that could not be opened, told under the control that has it.
bool link_not_opened(const App& app, const std::string& url) {
    // An empty failed_link matches no control, not even one whose url is empty.
    return !app.failed_link.empty() && app.failed_link == url;
}

Element link_failure_line(const App& app) {
    // A fixed id, so there is only one such line per screen.
    return text(app.link_failure).size(14).color(kLinkFailed).id("link-failure");
}

// The banner stays until the player closes it; its link, when it cannot be opened, says so.
Element update_banner(const App& app, const VersionInfo& info) {
    // This string is both the url the button sends and the key link_not_opened compares with
    // app.failed_link.
    const std::string& link = info.downloads.windows_x64;
    auto content = column(
        {row({text("🚀 Update Available!").size(24).width(ui::Fill), button(text("✕").size(16))
                                                                        .padding(2, 8)
                                                                        .style(styles::plain_button)
                                                                        .on_press(msg::CloseUpdateBanner{})
                                                                        .id("close-update-banner")})
             .align_y(ui::Align::Center),
         text(fmt::format("Version {} is now available for download.", info.latest_version))
             .size(16)
             .color(rgb(0.4f, 0.4f, 0.4f)),
         space().height(10),
         button(text("Download Update Now").size(16).wrap(false))
             .padding(10, 25)
             .style(styles::blue_button)
             .on_press(msg::OpenUrl{link})
             .id("download-update")});
    // The failure line shows only when this very link was the one that failed to open.
    if (link_not_opened(app, link)) content.push(link_failure_line(app));
    auto card = container(std::move(content).spacing(4)).width(400).padding(25).style(styles::update_card);
    // The backdrop fills the window and centres the 400-wide card.
    return container(std::move(card))
        .width(ui::Fill)
        .height(ui::Fill)
        .center()
        .style(styles::update_backdrop);
}

// Offers to download the missing puzzle database, shows its progress, and tells where a file
// placed by hand must go.
Element puzzle_db_dialog(const App& app) {
    const Language lang = app.current_language;
    auto content = column({text(translate(lang, "db_not_found")).size(30).line_height(1.3f),
                           text(translate(lang, "do_you_wanna_download")).line_height(1.3f),
                           text(translate(lang, "download_size_info")).line_height(1.3f)})
                       .spacing(15)
                       .align_x(ui::Align::Center);
    // During the download the button has no press message, so a second download cannot be started,
    // and the status text shows under it.
    if (app.puzzle_db_downloading) {
        content.push(button(text(translate(lang, "downloading"))));
        content.push(text(app.download_status_text).size(20));
        return container(std::move(content)).width(ui::Fill).height(ui::Fill).center();
    }
    // A failed download keeps its reason on screen and offers the button again.
    if (!app.download_status_text.empty()) {
        // The readable red is chosen against the board theme's background, which this dialog sits
        // on.
        const ui::Color behind = theme_palette(app.settings.board_theme).background;
        content.push(container(text(app.download_status_text).size(14).color(error_box_text(app, behind)))
                         .max_width(640)
                         .padding(8, 12)
                         .style(styles::error_box));
    }
    // The same button serves as the first offer and as the retry after a failure.
    content.push(
        button(text(translate(lang, "download_btn"))).padding(20).on_press(msg::StartPuzzleDbDownload{}));
    // Without network the player can still put a puzzle file in place by hand.
    content.push(column({text(translate(lang, "puzzle_file_by_hand")).size(14).align_x(ui::Align::Center),
                         text(app.settings.puzzle_db_location).size(14)})
                     .spacing(2)
                     .max_width(640)
                     .align_x(ui::Align::Center));
    return container(std::move(content)).width(ui::Fill).height(ui::Fill).center();
}

// The toolbar's two rows above the main layout.
constexpr float kToolbarHeight = 100;
// The line that tells of a settings file that could not be read: at the top of the side panel,
// whose pages scroll, so the board keeps its room; above the screen where no panel shows.
constexpr float kNoticeLineHeight = 30;

// A failed "☆ Fav" is told while its puzzle is the one the toolbar's button is for.
std::string shown_favorite_failure(const App& app) {
    // An index past the end, including when no puzzles are loaded, gives no puzzle and so no
    // message.
    const Puzzle* puzzle = app.puzzle_index < app.puzzles.size() ? &app.puzzles[app.puzzle_index] : nullptr;
    // The failure is tied to a puzzle id. Moving to another puzzle or leaving puzzle mode hides it
    // without clearing it, and coming back shows it again.
    if (!app.favorite_failure || app.mode != BoardMode::Puzzle || !puzzle ||
        puzzle->puzzle_id != app.favorite_failure->puzzle_id)
        return {};
    return app.favorite_failure->text;
}

// What the toolbar's commands could not do, each on a line of its own: in red on the panel's
// background, at the top of the side panel (beside the board where no panel shows), so the board
// keeps its room. None when all went well.
std::optional<Element> command_failures(const App& app) {
    constexpr ui::Color kFailureRed = ui::rgb(0.75f, 0.1f, 0.1f);
    // contrasting lifts the red to a contrast of 4.5 against the theme background.
    const ui::Color red =
        ui::contrasting(kFailureRed, theme_palette(app.settings.board_theme).background, 4.5f);
    auto lines = column().spacing(4).padding(6, 10, 6, 10).width(ui::Fill);
    bool any = false;
    // Each non-empty text adds a line with its own id and marks the column as worth showing.
    auto line = [&](const std::string& told, const char* id) {
        if (told.empty()) return;
        lines.push(text(told).size(14).color(red).id(id));
        any = true;
    };
    line(app.engine_failure, "engine-failure");
    line(shown_favorite_failure(app), "favorite-failure");
    // Returning none lets the callers leave the slot out instead of placing an empty padded
    // column.
    if (!any) return std::nullopt;
    return Element(std::move(lines));
}

bool notice_in_panel(const App& app) {
    // The panel hosts the notice only on the main layout with the panel on; in every other case
    // view draws it above the screen.
    return choose_screen(app) == Screen::MainLayout && app.panel_on;
}

Element settings_notice(const App& app) {
    // Any notice other than KeptAsBad takes the unreadable text. Both callers check that the
    // notice is not None first.
    const char* key = app.settings_notice == SettingsNotice::KeptAsBad ? "settings_file_kept_bad"
                                                                       : "settings_file_unreadable";
    return container(row({text(translate(app.current_language, key)).size(14).width(ui::Fill),
                          button(text("✕").size(12))
                              .padding(2, 8)
                              .style(styles::plain_button)
                              .on_press(msg::DismissSettingsNotice{})})
                         .spacing(10)
                         .align_y(ui::Align::Center))
        .width(ui::Fill)
        .padding(4, 10, 4, 10)
        .style(styles::error_box);
}

float notice_line_height(const App& app) {
    // Zero when there is no notice or the panel shows it; otherwise 30, the height view gives the
    // line and main_layout takes from the board.
    return app.settings_notice == SettingsNotice::None || notice_in_panel(app) ? 0 : kNoticeLineHeight;
}

// The order in which the page selector lists the pages.
constexpr std::array<Page, 8> kPageOrder = {Page::SearchPuzzles, Page::Settings, Page::CurrentPuzzle,
                                            Page::DownloadGames, Page::Notation, Page::ReferenceDb,
                                            Page::Explorer,      Page::AboutApp};

const Puzzle* current_puzzle(const App& app) {
    // Null when puzzle_index is out of range, including when no puzzles are loaded.
    return app.puzzle_index < app.puzzles.size() ? &app.puzzles[app.puzzle_index] : nullptr;
}

Element page_selector(const App& app) {
    // Choosing an entry sends SelectPage; the labels come from display_text.
    return container(pick_list(
                         std::vector<Page>(kPageOrder.begin(), kPageOrder.end()),
                         std::optional<Page>(app.page), [](Page p) { return msg::SelectPage{p}; },
                         [](Page p) { return std::string(display_text(p)); })
                         .width(450)
                         .padding(5, 10, 5, 10)
                         .style(styles::pick_list_field)
                         .menu_style(styles::pick_list_menu)
                         .id("page-selector"))
        .width(ui::Fill)
        .padding(4, 8, 4, 8);
}

Element empty_page() {
    return container(space()).width(ui::Fill).height(ui::Fill);
}

// Pages with their own message type are mapped into the matching Message wrapper, so their
// messages reach the right tab's handler.
Element page_content(const App& app) {
    switch (app.page) {
        case Page::SearchPuzzles:
            return search_page(app.search_tab).map([](SearchTabMessage m) -> Message {
                return msg::SearchTab{std::move(m)};
            });
        case Page::Settings:
            return settings_page_view(app.settings_page, app.settings).map([](SettingsMessage m) -> Message {
                return msg::SettingsTab{std::move(m)};
            });
        case Page::CurrentPuzzle:
            // The current-puzzle page gets only the state it reads, including the failed link and
            // its text, so its own links can show a failure.
            return current_puzzle_page({current_puzzle(app), app.puzzle_fen, app.language_copy,
                                        app.failed_link, app.link_failure, app.puzzle_export_status})
                .map([](PuzzleTabMessage m) -> Message { return msg::CurrentPuzzleTab{std::move(m)}; });
        case Page::AboutApp:
            return container(about_page(app)).width(ui::Fill).padding(10);
        case Page::ReferenceDb:
            return reference_db_panel(app);
        case Page::Explorer:
            return game_browser(app);
        case Page::Notation:
            return notation_page(app);
        case Page::DownloadGames:
            return download_games_page(app);
    }
    // Reached only for a Page value outside the listed cases.
    return empty_page();
}

// The side panel: the settings notice, then the trainer's panel in its mode, or the page selector, the
// engine's analysis and the chosen page.
Element side_panel(const App& app) {
    auto panel = column();
    // side_panel is built only from main_layout with the panel on, so notice_in_panel holds here
    // and view does not also draw the notice above.
    if (app.settings_notice != SettingsNotice::None) panel.push(settings_notice(app));
    if (auto failures = command_failures(app)) panel.push(std::move(*failures));
    // The trainer's own panel takes the whole side in its mode; a long candidate list scrolls.
    if (app.mode == BoardMode::OpeningTrainer) {
        // In trainer mode the trainer panel fills the side and the page selector, analysis and
        // page are left out.
        return std::move(panel)
            .push(scrollable(trainer_panel(app)).width(ui::Fill).height(ui::Fill).id("trainer-panel"))
            .width(kPanelWidth)
            .height(ui::Fill);
    }
    panel.push(page_selector(app));
    // Analysis shows only when the engine's output belongs to the shown position.
    if (auto analysis = engine_analysis(app)) panel.push(std::move(*analysis));
    return std::move(panel).push(page_content(app)).spacing(0).width(kPanelWidth).height(ui::Fill);
}

// The board column with the side panel, below the toolbar.
Element main_layout(const App& app) {
    // The window height less the toolbar's 100 and, when the notice is drawn above, its 30.
    // Example: a 700-high window with the notice on top leaves 570 for the board column.
    const float height = app.settings.window_height - kToolbarHeight - notice_line_height(app);
    // Without the panel, the board takes the whole width unless command failures need room beside
    // it.
    if (!app.panel_on) {
        auto failures = command_failures(app);
        if (!failures) return board_view(app, app.settings.window_width, height);
        // The board keeps its size; the failures take the room beside it that the panel would.
        Element board = container(board_view(app, app.settings.window_width, height)).width(ui::Shrink);
        return row({std::move(board), container(std::move(*failures)).width(ui::Fill)})
            .spacing(kPanelSpacing)
            .width(ui::Fill)
            .height(ui::Fill);
    }
    // The side panel's width comes from kPanelWidth, and board_square_size leaves that room when
    // panel_on is set.
    Element board = board_view(app, app.settings.window_width, height);
    return row({std::move(board), side_panel(app)}).spacing(kPanelSpacing).width(ui::Fill).height(ui::Fill);
}

Element with_toolbar(const App& app, Element screen) {
    // Toolbar messages are wrapped into Message, like the pages' messages.
    auto toolbar = floating_toolbar_view(toolbar_props(app)).map([](ToolbarMessage m) -> Message {
        return msg::Toolbar{std::move(m)};
    });
    // The toolbar row has no bottom padding, so the screen starts right under it.
    return column({container(std::move(toolbar).with_id("toolbar"))
                       .width(ui::Fill)
                       .center_x()
                       .padding(6, 6, 0, 6),
                   std::move(screen)})
        .width(ui::Fill)
        .height(ui::Fill);
}

}  // namespace

// The order is the priority. A missing engine file hides everything, even the update banner, and
// the puzzle-database dialog comes only when nothing above applies and the database is absent.
Screen choose_screen(const App& app) {
    // A running download keeps the dialog up even once the file exists, so the progress stays in
    // view until the download ends.
    if (!engine_file_present(app) || app.engine_download.downloading) return Screen::EngineDialog;
    if (app.update_info) return Screen::UpdateBanner;
    if (app.setup_open) return Screen::Setup;
    if (app.report_open) return Screen::Report;
    if (app.puzzle_db_exists) return Screen::MainLayout;
    return Screen::PuzzleDbDialog;
}

ToolbarProps toolbar_props(const App& app) {
    ToolbarProps p;
    p.puzzle_number_text = app.puzzle_number_text;
    // The number of positions in the game's history, start position included.
    p.history_len = app.game.position_history.size();
    p.puzzle_count = app.puzzles.size();
    p.engine_running = !app.engine_stopped;
    p.flip_board = app.settings.flip_board;
    p.show_coordinates = app.settings.show_coordinates;
    p.eval_bar = app.eval_bar_on;
    p.hints = app.hints_on;
    p.training = app.training_on;
    p.course = app.course_on;
    p.panel = app.panel_on;
    p.play_sound = app.settings.play_sound;
    p.auto_load_next = app.settings.auto_load_next;
    p.reviewing = app.reviewing;
    p.side_line_active = on_side_line(app);
    // Index 0 has no previous puzzle, and an empty list has neither a previous nor a next one.
    p.has_previous = !app.puzzles.empty() && app.puzzle_index > 0;
    // Checking for an empty list first keeps size()-1 from wrapping around.
    p.has_next = !app.puzzles.empty() && app.puzzle_index < app.puzzles.size() - 1;
    p.puzzle_state = app.puzzle_status;
    p.play_side = app.play_side;
    p.mode = app.mode;
    p.board_theme = app.settings.board_theme;
    // Without a current puzzle, is_favourite keeps its default.
    if (app.puzzle_index < app.puzzles.size())
        p.is_favourite = is_favorite(app.puzzles[app.puzzle_index].puzzle_id);
    return p;
}

ui::Element<Message> about_page(const App& app) {
    auto page = column({text(std::string(kProgramTitle)).size(28).line_height(1.3f),
                        text("Velmora is made by the Velmora developers.").size(16), space().height(10),
                        text("📞 +1 555 0100"), text("✉ hello@velmora.example"),
                        button(text("▶ Velmora on YouTube"))
                            .style(styles::plain_button)
                            .on_press(msg::OpenUrl{std::string(kChannelUrl)})})
                    .spacing(12)
                    .max_width(700);
    // The failure line appears only when the channel link was the one that failed to open.
    if (link_not_opened(app, std::string(kChannelUrl))) page.push(link_failure_line(app));
    return page;
}

namespace {

// Builds the screen choose_screen picked, with the toolbar above every screen but the engine
// dialog.
ui::Element<Message> screen_view(const App& app) {
    switch (choose_screen(app)) {
        case Screen::EngineDialog:
            return engine_dialog(app);
        case Screen::UpdateBanner:
            // choose_screen returns UpdateBanner only when update_info is set, so the dereference
            // has a value.
            return with_toolbar(app, update_banner(app, *app.update_info));
        case Screen::Setup:
            return with_toolbar(app, setup_page_view(app.board_editor, app.piece_images));
        case Screen::Report:
            return with_toolbar(app, report_dashboard(app));
        case Screen::MainLayout:
            return with_toolbar(app, main_layout(app));
        case Screen::PuzzleDbDialog:
            return with_toolbar(app, puzzle_db_dialog(app));
    }
    // Reached only for a Screen value outside the listed cases.
    return engine_dialog(app);
}

}  // namespace

ui::Element<Message> view(const App& app) {
    // With no notice line above, the screen takes the whole window. Otherwise a 30-high line sits
    // above it, the same height main_layout took from the board.
    if (notice_line_height(app) == 0) return screen_view(app);
    return column({container(settings_notice(app)).height(kNoticeLineHeight).center_y(), screen_view(app)})
        .width(ui::Fill)
        .height(ui::Fill);
}

}  // namespace velmora
