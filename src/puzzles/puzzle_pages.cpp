/*
 * Builds three views out of UI elements: the puzzle search tab, the settings page and the
 * current-puzzle page. Each inner namespace binds the widget helpers to its own message type, so
 * every control there produces that page's messages. The views depend only on the state passed in.
 * search_page shows either the filters or the progress display, depending on `tab.searching`.
 * settings_page_view stacks paths, appearance and preferences in a scroll area above a save row.
 * current_puzzle_page shows the details of the puzzle in its props, or a no-puzzle text when there
 * is none.
 */
#include "puzzles/puzzle_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "app/styles.h"
#include "app/theme.h"
#include "board/board_view.h"
#include "board/chess_engine_downloader.h"
#include "l10n/lang.h"
#include "puzzles/search_labels.h"
#include "runtime/hosts.h"
#include "ui/ui.h"

namespace velmora {

namespace {

// The heading size shared by the search headings, the progress title and the settings section
// rows.
constexpr float kHeading = 18;

// Each choice carries the current language together with the theme, so the pick list can label it
// in that language.
std::vector<ThemeChoice> theme_choices(Language language) {
    std::vector<ThemeChoice> choices;
    // One entry per theme, in the order all_puzzle_themes gives them.
    for (PuzzleTheme theme : all_puzzle_themes()) choices.push_back({language, theme});
    return choices;
}

std::vector<OpeningChoice> opening_choices(Language language) {
    std::vector<OpeningChoice> choices;
    // The opening families in the same way, one choice per family with the current language.
    for (OpeningFamily family : all_opening_families()) choices.push_back({language, family});
    return choices;
}

template <class T, std::size_t N>
std::vector<T> values_of(std::span<const T, N> all) {
    // Copies a fixed-size table into a vector, the form the pick lists below take their options
    // in.
    return std::vector<T>(all.begin(), all.end());
}

}  // namespace

namespace search_view {

// Brings in the widget functions used unqualified below, each producing SearchTabMessage.
VELMORA_UI_WIDGETS(SearchTabMessage)
namespace st = search_tab_msg;

Element heading(const char* title) {
    // Headings differ from plain text only in size.
    return text(title).size(kHeading);
}

// A label and its value above a slider that shows the value clamped to the slider's range.
template <class Make>
Element bounded_slider(std::string label, std::string shown, std::int32_t value, std::int32_t low,
                       std::int32_t high, Make make) {
    // The number shown is the real value, but the slider's knob is clamped: a minimum rating of
    // 3200 reads "3200 ELO" with the knob at 3000. Each drag step of 1 goes through `make` into a
    // tab message.
    return column({row({text(std::move(label)), horizontal_space(), text(std::move(shown))}),
                   slider(low, high, std::clamp(value, low, high),
                          [make](std::int32_t v) -> SearchTabMessage { return make(v); })
                       .step(1)})
        .spacing(4);
}

// The rating sliders run from 0 to 3000 and the popularity slider from -100 to 100; the labels
// come from translation keys, while the heading stays in English.
Element thresholds(const SearchTabState& tab) {
    const Language lang = tab.language;
    return column({heading("Performance & ELO Thresholds"),
                   bounded_slider(translate(lang, "min_rating"), fmt::format("{} ELO", tab.min_rating),
                                  tab.min_rating, 0, 3000,
                                  [](std::int32_t v) { return st::MinRatingChanged{v}; }),
                   bounded_slider(translate(lang, "max_rating"), fmt::format("{} ELO", tab.max_rating),
                                  tab.max_rating, 0, 3000,
                                  [](std::int32_t v) { return st::MaxRatingChanged{v}; }),
                   bounded_slider(translate(lang, "min_popularity"), fmt::format("{}%", tab.min_popularity),
                                  tab.min_popularity, -100, 100,
                                  [](std::int32_t v) { return st::MinPopularityChanged{v}; })})
        .spacing(10);
}

Element labelled(std::string label, Element control) {
    // Label above control with 4 pixels between them; settings_view keeps its own copy because its
    // widgets produce SettingsMessage.
    return column({text(std::move(label)), std::move(control)}).spacing(4);
}

// The variation and side lists only once a family is chosen: with Any the search tests neither.
Element context_filters(const SearchTabState& tab) {
    const Language lang = tab.language;
    auto filters =
        column({heading("Tactical Context Filters"),
                labelled(translate(lang, "tactics_theme"),
                         pick_list(
                             theme_choices(lang), tab.theme_choice,
                             [](ThemeChoice c) -> SearchTabMessage { return st::ThemeSelected{c}; },
                             theme_filter_label)
                             .text_size(14)
                             .width(ui::Fill)
                             .id("theme")),
                labelled(translate(lang, "in_opening"),
                         pick_list(
                             opening_choices(lang), tab.opening_choice,
                             [](OpeningChoice c) -> SearchTabMessage { return st::OpeningSelected{c}; },
                             opening_filter_label)
                             .text_size(14)
                             .width(ui::Fill)
                             .id("opening"))})
            .spacing(10);
    const OpeningFamily family = tab.opening_choice.family;
    // The base column (heading, theme and opening lists) is returned unchanged when no family is
    // chosen.
    if (family == OpeningFamily::Any) return filters;
    // The variation in force is its name: the entry of that name is the chosen one, whatever family
    // or label language the stored choice carries; a name from another family is shown as it is.
    std::vector<VariationChoice> variations = variation_choices(family, lang);
    // By default the stored variation is kept, relabelled in the current language; that is the
    // case a name from another family ends in.
    VariationChoice chosen{tab.variation_choice.variation, lang};
    // The last entry whose name matches replaces the default, so the pick list gets a value that
    // equals one of its own options.
    for (const VariationChoice& v : variations)
        if (v.variation.name == chosen.variation.name) chosen = v;
    filters.push(labelled(translate(lang, "variation"), pick_list(
                                                            std::move(variations), chosen,
                                                            [](VariationChoice c) -> SearchTabMessage {
                                                                return st::VariationSelected{std::move(c)};
                                                            },
                                                            variation_filter_label)
                                                            .text_size(14)
                                                            .width(ui::Fill)
                                                            .id("variation")));
    // The value 0 is "any", 1 white and 2 black; a button is shown selected when `tab.side` holds
    // its value.
    auto side = [&](const char* key, std::uint8_t value) -> Element {
        return radio(translate(lang, key), value, tab.side,
                     [](std::uint8_t v) -> SearchTabMessage { return st::SideSelected{v}; });
    };
    filters.push(labelled(translate(lang, "side"),
                          row({side("any", 0), side("white", 1), side("black", 2)}).spacing(12)));
    return filters;
}

// A promotion button's picture: the set's image, or for the glyph set the piece in the glyph font.
Element promotion_icon(const SearchTabState& tab, std::uint8_t piece) {
    constexpr float kSize = 40;
    // A missing index or an empty path falls back to the glyph below.
    const std::string path = piece < tab.promotion_icons.size() ? tab.promotion_icons[piece] : std::string();
    if (!path.empty()) return svg(ui::SvgHandle::from_path(path)).width(kSize).height(kSize);
    // The piece codes 0 to 4 index this table; any other code is drawn as a queen.
    static constexpr chess::PieceType kinds[] = {chess::PieceType::Pawn, chess::PieceType::Knight,
                                                 chess::PieceType::Bishop, chess::PieceType::Rook,
                                                 chess::PieceType::Queen};
    const chess::PieceType kind = piece < std::size(kinds) ? kinds[piece] : chess::PieceType::Queen;
    // Always the white piece, whatever side is to move.
    return text(piece_glyph(chess::make_piece(chess::Color::White, kind), true))
        .size(kSize)
        .line_height(ui::LineHeight::absolute(kSize))
        .family(std::string(kGlyphFontFamily))
        .align_x(ui::Align::Center)
        .width(kSize)
        .height(kSize);
}

// Queen, knight, rook, bishop; the chosen piece's button drawn in the highlight style.
Element promotion_buttons(const SearchTabState& tab) {
    auto buttons = row().spacing(8);
    // Codes 4, 1, 3, 2 are, by the table in promotion_icon, queen, knight, rook and bishop, in
    // that order.
    for (std::uint8_t piece : {std::uint8_t(4), std::uint8_t(1), std::uint8_t(3), std::uint8_t(2)}) {
        buttons.push(
            button(promotion_icon(tab, piece))
                .width(50)
                .height(50)
                .padding(5)
                .style(piece == tab.promotion_piece ? styles::themed_button : ui::defaults::button_text)
                .on_press(st::PromotionPieceSelected{piece}));
    }
    return labelled(translate(tab.language, "promotion_piece"), std::move(buttons));
}

Element filters(const SearchTabState& tab) {
    // `false` is the puzzle database and `true` the favourites; the radio button whose value
    // equals `use_favorites` is shown selected.
    auto source = [&](const char* label, bool value) -> Element {
        return radio(label, value, tab.use_favorites,
                     [](bool v) -> SearchTabMessage { return st::SourceSelected{v}; });
    };
    // The filters scroll under a Search button that stays in view; the scrollable's id keeps the
    // player's scroll position while the progress replaces it.
    return column({scrollable(
                       column({heading("Database Source Selection"),
                               row({source("🌐 Puzzles DB", false), source("⭐ Favorites", true)}).spacing(16),
                               thresholds(tab), context_filters(tab), promotion_buttons(tab)})
                           .spacing(16)
                           .padding(10))
                       .height(ui::Fill)
                       .id("search-tab"),
                   container(button(fmt::format("🔍 {}", translate(tab.language, "btn_search")))
                                 .padding(8, 20)
                                 .style(styles::themed_button)
                                 .on_press(st::Search{})
                                 .id("search-button"))
                       .padding(8, 10, 10, 10)})
        .height(ui::Fill);
}

Element progress(const SearchTabState& tab) {
    // Integer percent: 512 scanned of 2048 gives 25. A total of zero shows 0 rather than dividing
    // by zero. The product with 100 is done in 64 bits.
    const std::uint64_t percent = tab.total_count == 0 ? 0 : tab.scanned_count * 100 / tab.total_count;
    return column(
               {progress_bar(0, 100, static_cast<float>(percent)),
                text("🔍 Database Analytics Active").size(kHeading),
                text(fmt::format("Scanned: {} / {}", format_byte_size(tab.scanned_count),
                                 format_byte_size(tab.total_count))),
                text(fmt::format("Matched: {} Puzzles", tab.matched_count)),
                text("Background query execution running safely. You can browse other features concurrently.")
                    .size(13)})
        .spacing(12)
        .padding(10);
}

}  // namespace search_view

namespace settings_view {

// Binds the widget functions below to SettingsMessage.
VELMORA_UI_WIDGETS(SettingsMessage)
namespace sm = settings_msg;

Element section(const char* icon, const char* title) {
    // Icon and title in the heading size, side by side.
    return row({text(icon).size(kHeading), text(title).size(kHeading)}).spacing(8);
}

Element labelled(std::string label, Element control) {
    return column({text(std::move(label)), std::move(control)}).spacing(4);
}

Element paths(const SettingsPage& page, Language lang) {
    // Each path is a text input, sending each edit as a message, followed by a Select button that
    // sends its own message.
    return column({section("📁", "Directories, Engines & APIs"),
                   labelled(translate(lang, "engine_path"),
                            row({text_input("Path to chess engine...", page.engine_path_text)
                                     .on_input([](std::string t) -> SettingsMessage {
                                         return sm::EnginePathChanged{std::move(t)};
                                     })
                                     .id("engine-path"),
                                 button(translate(lang, "select")).on_press(sm::SelectEngineFile{})})
                                .spacing(8)),
                   labelled(translate(lang, "pgn_path"),
                            row({text_input("Path to master database...", page.pgn_path.value_or(""))
                                     .on_input([](std::string t) -> SettingsMessage {
                                         return sm::PgnPathChanged{std::move(t)};
                                     })
                                     .id("pgn-path"),
                                 button(translate(lang, "select")).on_press(sm::SelectPgnDatabase{})})
                                .spacing(8)),
                   // The token is a secret: typed and pasted like any text, never shown.
                   labelled("Lichess Personal API Token", text_input("lip_...", page.token_text)
                                                              .secure(true)
                                                              .on_input([](std::string t) -> SettingsMessage {
                                                                  return sm::ApiTokenChanged{std::move(t)};
                                                              })
                                                              .id("api-token"))})
        .spacing(10);
}

// Both pick lists offer every value of their enum, labelled with display_text and not translated.
Element appearance(const TessaroConfig& settings) {
    const Language lang = settings.lang;
    return column({section("🎨", "Board Appearance"),
                   labelled(translate(lang, "piece_theme"),
                            pick_list(
                                values_of(all_piece_themes()), settings.piece_theme,
                                [](PieceTheme t) -> SettingsMessage { return sm::SetPieceTheme{t}; },
                                [](PieceTheme t) { return std::string(display_text(t)); })
                                .id("piece-theme")),
                   // As wide as its longest name ("Purple - Dark Mode"), which 180 pixels cut.
                   labelled(translate(lang, "board_theme"),
                            pick_list(
                                values_of(all_board_themes()), settings.board_theme,
                                [](BoardTheme t) -> SettingsMessage { return sm::SetBoardTheme{t}; },
                                [](BoardTheme t) { return std::string(display_text(t)); })
                                .id("board-theme"))})
        .spacing(10);
}

// The Save button with what the last Save did under it; a failure in the error colour. A column,
// so that a failure naming a long folder wraps onto as many lines as it needs.
Element save_row(const SettingsPage& page, const TessaroConfig& settings) {
    auto save = column({button(translate(settings.lang, "save"))
                            .padding(8, 20)
                            .style(styles::themed_button)
                            .on_press(sm::SaveSettings{})
                            .id("settings-save")})
                    .spacing(6);
    // No status text means no Save has reported yet, and the row is the button alone.
    if (page.settings_status.empty()) return save;
    // The success and failure colours are derived from the board theme's background, the colour
    // they are drawn on.
    const ui::Color behind = theme_palette(settings.board_theme).background;
    return std::move(save).push(
        text(shown(page.settings_status, settings.lang))
            .color(page.settings_status_failed ? styles::failure_text(behind) : styles::success_text(behind))
            .width(ui::Fill)
            .id("settings-status"));
}

Element preferences(const SettingsPage& page, Language lang) {
    std::vector<LanguageChoice> languages;
    // Each choice pairs the current interface language with the language it names, and is labelled
    // in the interface language: with English chosen, every language's name appears in English.
    for (Language l : all_languages()) languages.push_back({lang, l});
    return column({section("⚙️", "General Preferences"),
                   labelled(translate(lang, "language"),
                            pick_list(
                                std::move(languages), LanguageChoice{lang, lang},
                                [](LanguageChoice c) -> SettingsMessage { return sm::SetLanguage{c}; },
                                [](const LanguageChoice& c) {
                                    return translate(c.display_language, language_key(c.language));
                                })
                                .id("language")),
                   labelled(translate(lang, "pdf_number_of_pages"),
                            text_input("", page.pdf_pages_text)
                                .width(100)
                                .on_input([](std::string t) -> SettingsMessage {
                                    return sm::PdfPagesChanged{std::move(t)};
                                })
                                .id("pdf-pages")),
                   row({text(translate(lang, "get_first_puzzles1")),
                        text_input("", page.puzzle_count_text)
                            .width(100)
                            .on_input([](std::string t) -> SettingsMessage {
                                return sm::PuzzleCountChanged{std::move(t)};
                            })
                            .id("puzzle-count"),
                        text(translate(lang, "get_first_puzzles2"))})
                       .spacing(8)
                       .align_y(ui::Align::Center)})
        .spacing(10);
}

}  // namespace settings_view

namespace puzzle_view {

// Binds the widget functions below to PuzzleTabMessage.
VELMORA_UI_WIDGETS(PuzzleTabMessage)
namespace pt = puzzle_tab_msg;

// Small enough for a whole FEN of a middlegame across the page.
constexpr float kValueText = 11;
// Used both for a link that failed to open and for the export status line.
constexpr ui::Color kLinkFailed = ui::rgb(0.8f, 0.2f, 0.2f);

// A value in a field that cannot be changed, under its label with its copy button and, for
// addresses, an open button; the field has the page's whole width.
// Why the link of a field could not be opened, when it is the one that failed.
struct LinkNotOpened {
    // Holds only references, so it must not outlive the strings it was built from;
    // current_puzzle_page builds it from its props and uses it within the same call.
    const std::string& url;
    const std::string& why;
};

Element value_field(const char* label, std::string value, std::string id, bool openable, Language lang,
                    const LinkNotOpened* failed = nullptr) {
    // Copy sends the field's own value, so it copies the text shown, not an edited one.
    auto head = row({text(translate(lang, label)).width(ui::Fill),
                     button(translate(lang, "copy")).padding(4, 10).on_press(pt::CopyLink{value})})
                    .spacing(8)
                    .align_y(ui::Align::Center);
    if (openable) head.push(button(translate(lang, "open")).padding(4, 10).on_press(pt::OpenLink{value}));
    // A failure appears only under the field whose value equals the failed address; an empty
    // failed address matches none, and fields that cannot be opened never show one.
    const bool not_opened = openable && failed && !failed->url.empty() && failed->url == value;
    // Edits send LinkEdited, which current_puzzle_tab ignores, so the next view shows the value
    // again.
    auto field =
        column({std::move(head),
                text_input("", value)
                    .size(kValueText)
                    .padding(4)
                    .on_input([](std::string t) -> PuzzleTabMessage { return pt::LinkEdited{std::move(t)}; })
                    .id(id)})
            .spacing(4);
    // The failure's id is the field's id plus "-failure", one per field.
    if (not_opened) field.push(text(failed->why).size(12).color(kLinkFailed).id(id + "-failure"));
    return field;
}

// Narrow enough that the three export buttons of the longest translations share the page's width.
Element action_button(std::string label, PuzzleTabMessage message) {
    return button(text(std::move(label)).size(14)).padding(5, 8).on_press(std::move(message));
}

Element details(const Puzzle& puzzle, const std::string& fen, Language lang, const LinkNotOpened& failed,
                const std::string& export_status) {
    // The translated label is followed directly by the number, so the translation has to bring its
    // own separator.
    auto line = [&](const char* key, std::int32_t value) -> Element {
        return text(translate(lang, key) + std::to_string(value));
    };
    // A zero-height space stands in when there is no export status, so the column always has the
    // same children.
    auto export_line = export_status.empty()
                           ? Element(space().height(0))
                           : Element(text(export_status).size(14).color(kLinkFailed).id("export-status"));
    // The puzzle link and the game address can be opened, while the FEN can only be copied; the
    // failure can show under either openable field.
    return column({value_field("puzzle_link", puzzle_link(puzzle), "puzzle-link", true, lang, &failed),
                   value_field("fen", fen, "puzzle-fen", false, lang), line("rating", puzzle.rating),
                   line("rd", puzzle.rd), line("popularity", puzzle.popularity),
                   line("times_played", puzzle.nb_plays), text(translate(lang, "themes")),
                   text(puzzle.themes), value_field("url", puzzle.game_url, "game-url", true, lang, &failed),
                   row({action_button(translate(lang, "screenshot"), pt::Screenshot{}),
                        action_button(translate(lang, "export_pdf_btn"), pt::ExportPdf{}),
                        action_button(translate(lang, "export_pgn"), pt::ExportPgn{})})
                       .spacing(8),
                   std::move(export_line)})
        .spacing(8)
        .padding(10, 12, 10, 10);
}

}  // namespace puzzle_view

ui::Element<SearchTabMessage> search_page(const SearchTabState& tab) {
    // While a search runs, the progress display replaces the whole filter page, Search button
    // included.
    return tab.searching ? search_view::progress(tab) : search_view::filters(tab);
}

// Brings settings_view's widgets into scope for the column, scrollable and container below.
ui::Element<SettingsMessage> settings_page_view(const SettingsPage& page, const TessaroConfig& settings) {
    using namespace settings_view;
    // The sections scroll above the Save row, which stays in view with what the last Save did.
    return column({scrollable(column({paths(page, settings.lang), appearance(settings),
                                      preferences(page, settings.lang)})
                                  .spacing(20)
                                  .padding(10))
                       .height(ui::Fill)
                       .id("settings-page"),
                   container(save_row(page, settings)).width(ui::Fill).padding(8, 10, 10, 10)})
        .height(ui::Fill);
}

ui::Element<PuzzleTabMessage> current_puzzle_page(const CurrentPuzzleProps& props) {
    // Without a puzzle, only the translated no-puzzle text is shown.
    if (!props.puzzle) return puzzle_view::text(translate(props.language, "no_puzzle"));
    // References the props' strings, which outlive the details built in this call.
    const puzzle_view::LinkNotOpened failed{props.failed_link, props.link_failure};
    return puzzle_view::scrollable(
               puzzle_view::details(*props.puzzle, props.fen, props.language, failed, props.export_status))
        .height(ui::Fill);
}

std::string puzzle_link(const Puzzle& puzzle) {
    // The Lichess host followed by "/training/" and the puzzle id; the same text is copied, opened
    // and shown in the puzzle link field.
    return fmt::format("{}/training/{}", runtime::hosts::kLichess, puzzle.puzzle_id);
}

}  // namespace velmora
