/*
 * Builds the two database pages and the pure helpers behind them. The "Reference DB" page lists
 * the explorer's next moves from `App`, each with a win-draw-loss bar whose shares `wdl_segments`
 * reads back from the row's summary text. It also lists the explorer's games. The game browser
 * shows a library card, a search box and a virtual list of `app.loaded_games`. `shown_games` picks
 * the rows by case-folded substring search through `lower_text`, and `guess_eco` fills each row's
 * Eco column. The public `reference_db_panel` and `game_browser` only forward to page builders in
 * the unnamed namespace.
 */
#include "games/db_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/styles.h"
#include "app/theme.h"
#include "openings/explorer_controller.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/ui.h"

namespace velmora {

namespace {

VELMORA_UI_WIDGETS(Message)
using ui::rgb;

// The full width of a win-draw-loss bar in pixels; a segment takes its share of it, so 50% gives
// 120.
constexpr float kBarWidth = 240;
// The base colour of failure lines; `styles::status_text` receives it together with the page
// background.
constexpr ui::Color kFailedText = rgb(0.8f, 0.2f, 0.2f);

// Calendar fields in UTC via POSIX `gmtime_r`; if the conversion fails, the zero-initialised `tm`
// is returned as it is.
std::tm utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return utc;
}

// `strftime` returns 0 when the result and its terminator do not fit the 32 bytes, and then the
// string is empty. "%Y-%m-%d" needs 10.
std::string utc_date(const char* format) {
    const std::tm utc = utc_now();
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, format, &utc));
}

// A label too wide for its segment is left out; the tooltip still gives it.
Element bar_segment(const WdlSegment& segment, float least, ui::ContainerStyleFn style) {
    // A segment is never narrower than `least`, so a 5% share (12 px) is widened to 32 px for a
    // win segment.
    return tooltip(container(text(segment.label).size(11).overflow(ui::Overflow::Hide))
                       .width(std::max(segment.share / 100 * kBarWidth, least))
                       .center_x()
                       .style(std::move(style)),
                   text(segment.label));
}

// Win and loss keep at least 32 px and draw at least 22 px, so with small shares the row can be
// wider than `kBarWidth`.
Element wdl_bar(const ExplorerRow& r) {
    const auto [win, draw, loss] = wdl_segments(r.summary);
    return row({bar_segment(win, 32, styles::wdl_win_segment),
                bar_segment(draw, 22, styles::wdl_draw_segment),
                bar_segment(loss, 32, styles::wdl_loss_segment)});
}

// Pressing a row plays its move text on the board through `PlayMoveText`; the count column shows
// `r.games` as a plain integer.
Element move_row(const ExplorerRow& r) {
    return button(row({text(r.move_text).size(14).width(70), text(std::to_string(r.games)).size(13).width(65),
                       wdl_bar(r)})
                      .align_y(ui::Align::Center))
        .padding(6, 10)
        .width(ui::Fill)
        .style(styles::plain_button)
        .on_press(msg::PlayMoveText{r.move_text});
}

// One line a game; a line too long for the panel ends in "…" and its tooltip gives it whole.
Element game_entry(const ExplorerGameEntry& e) {
    // Opening an entry passes both its game index and its `master` flag, which `OpenGame` uses to
    // tell the collection it indexes.
    return tooltip(button(row({text("🏆"), text(e.line).size(13).overflow(ui::Overflow::Elide)}).spacing(6))
                       .width(ui::Fill)
                       .style(styles::plain_button)
                       .on_press(msg::OpenGame{e.game_index, e.master}),
                   text(e.line));
}

// Only the exact texts "1-0" and "0-1" get win and loss colours; anything else, empty or "*"
// included, takes the draw style.
ui::ContainerStyleFn result_style(std::string_view result) {
    if (result == "1-0") return styles::wdl_win_segment;
    if (result == "0-1") return styles::wdl_loss_segment;
    return styles::wdl_draw_segment;
}

// The browser's columns; the row cells line up with the header. "#" holds five digits and the
// date "yyyy.mm.dd" on one line.
constexpr float kNumberWidth = 48, kDateWidth = 76, kResultWidth = 65, kEcoWidth = 40;

// A name column: its share of the row whatever the name's length, the name cut to one line.
Element name_cell(const std::string& name) {
    // `Fill` width gives each name column an equal share of what the fixed columns leave. `clip`
    // keeps the elided text inside it.
    return container(text(name).size(12).overflow(ui::Overflow::Elide)).width(ui::Fill).clip(true);
}

// The header uses the same widths and the same spacing of 4 as `browser_row`, and its horizontal
// padding of 10 matches the row buttons, so the titles sit over their cells.
Element browser_header() {
    return row({text("#").size(12).width(kNumberWidth), text("Date").size(12).width(kDateWidth),
                name_cell("White Player"), text("Result").size(12).width(kResultWidth),
                name_cell("Black Player"), text("Eco").size(12).width(kEcoWidth)})
        .padding(0, 10)
        .spacing(4);
}

// What a browser row shows, copied out of the state: the renderer builds rows later, as they
// scroll into view, from this copy.
struct BrowserRow {
    // Position in `app.loaded_games`, not in the filtered list: it numbers the row and is what
    // `OpenGame` opens, so a search does not renumber games.
    std::size_t index;
    std::string date, white, result, black, eco;
};

// Every row has the same height, so the virtual list can place row k at k × (28 + 2) without
// building the rows above it.
constexpr float kRowHeight = 28, kRowSpacing = 2;

Element browser_row(const BrowserRow& r) {
    // The number column shows the index plus one, so game 0 reads "1.". The result sits in a
    // 60-wide coloured pill inside its 65-wide column.
    auto cells =
        row({text(fmt::format("{}.", r.index + 1)).size(12).width(kNumberWidth),
             text(r.date).size(12).overflow(ui::Overflow::Elide).width(kDateWidth), name_cell(r.white),
             container(container(text(r.result).size(11).overflow(ui::Overflow::Elide))
                           .width(60)
                           .center_x()
                           .style(result_style(r.result)))
                 .width(kResultWidth),
             name_cell(r.black), text(r.eco).size(12).overflow(ui::Overflow::Elide).width(kEcoWidth)})
            .spacing(4)
            .align_y(ui::Align::Center);
    // The id "game-{index}" carries the collection index, so it stays the same for a game whatever
    // the search.
    return button(std::move(cells))
        .padding(4, 10)
        .width(ui::Fill)
        .height(kRowHeight)
        .style(styles::plain_button)
        .on_press(msg::OpenGame{r.index, false})
        .id(fmt::format("game-{}", r.index));
}

// The file name comes from the settings path. A missing path, or one `database_file_name` reduces
// to nothing, shows "No file loaded".
Element library_card(const App& app) {
    // The count is the whole loaded collection, not the rows the search leaves.
    const auto& path = app.settings.pgn_database_path;
    const std::string file = path ? database_file_name(*path) : std::string();
    return container(
               column({text("📋 Event: Game Browser Library").size(12).color(rgb(0.4f, 0.4f, 0.4f)),
                       text(fmt::format("📅 Date Track: {}", utc_date("%Y-%m-%d"))).size(13),
                       text("🌐 Library Source: Chess.com / Lichess").size(13),
                       text(fmt::format("📂 File Name: {}", file.empty() ? "No file loaded" : file)).size(13),
                       text(fmt::format("📊 Loaded Games: {}", app.loaded_games.size())).size(13)})
                   .spacing(4))
        .width(ui::Fill)
        .padding(10)
        .style(styles::game_browser_card);
}

// Every shown game has its row; widgets exist only for the rows in view.
Element game_list(const App& app) {
    // An empty collection is reported before any search runs. With games loaded and no search text
    // every index is shown, so the second message only appears for a search that matched nothing.
    if (app.loaded_games.empty()) return text("No entries loaded in local schema.");
    const auto shown = shown_games(app.loaded_games, app.game_search_text);
    if (shown.empty() && !app.game_search_text.empty()) return text("No matching games found.");
    // The rows are copied into shared storage that the builder lambda owns, because the list calls
    // the builder after this function has returned and `app` may have changed.
    auto rows = std::make_shared<std::vector<BrowserRow>>();
    rows->reserve(shown.size());
    for (std::size_t i : shown) {
        const PgnGame& g = app.loaded_games[i];
        // The result is trimmed so `result_style` compares exact texts; the Eco code is guessed
        // from the moves each time the page is built.
        rows->push_back({i, g.date, g.white, std::string(text::trim(g.result)), g.black, guess_eco(g.moves)});
    }
    // The builder is called with k below `rows->size()` for the rows that come into view.
    return virtual_list(rows->size(), kRowHeight, [rows](std::size_t k) { return browser_row((*rows)[k]); })
        .spacing(kRowSpacing)
        .width(ui::Fill)
        .height(ui::Fill);
}

// Maps a capital to its small letter for the ranges `lower_text` supports, and returns any other
// code point unchanged. ASCII, Latin-1 except U+00D7, Greek and Cyrillic capitals sit 0x20 below
// their small letters; U+0400–U+040F sit 0x50 below theirs.
char32_t lower_code_point(char32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) ||
        (cp >= 0x391 && cp <= 0x3A9) || (cp >= 0x410 && cp <= 0x42F))
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
    // U+0178 pairs with U+00FF, outside the Latin Extended-A pattern below, so it is handled alone
    // and excluded there.
    if (cp == 0x178) return 0xFF;
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149 && cp != 0x178 &&
        cp != 0x17F) {
        // Latin Extended-A pairs capitals with the next code point, odd ones from U+0139 to U+0148
        // and from U+0179 on.
        const bool odd_pairs = (cp >= 0x139 && cp <= 0x148) || cp >= 0x179;
        // For example, U+0100 is even in an even-capital range and gives U+0101, and U+0139 is odd
        // in an odd-capital range and gives U+013A. A small letter such as U+0101 fails the parity
        // test and stays.
        if ((cp % 2 == 1) == odd_pairs) return cp + 1;
    }
    return cp;
}

// Whether `needle` (lower case already) occurs in `text` lowered into `scratch`.
bool contains_lowered(std::string_view text, std::string_view needle, std::string& scratch) {
    // The caller passes one scratch string for every field it checks.
    scratch = lower_text(text);
    return scratch.find(needle) != std::string::npos;
}

}  // namespace

// Reads the number between the first occurrence of `letter` and the next '%', skipping colons.
// "W:48% D:30% L:22%" with 'D' gives 30. "W: 48%" gives 0, because from_chars does not skip the
// space. Text with no '%' after the letter gives 0 unless the rest is a bare number.
float summary_share(std::string_view summary, char letter) {
    const std::size_t at = summary.find(letter);
    if (at == std::string_view::npos) return 0;
    std::string_view rest = summary.substr(at + 1);
    rest = rest.substr(0, rest.find('%'));
    while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The whole slice must be the number, so "48x%" or an empty slice also yields 0.
    if (ec != std::errc{} || end != rest.data() + rest.size()) return 0;
    return value;
}

// The label rounds the share with no decimals, so 47.6 gives "W:48%". A letter missing from the
// summary gives a 0 share and "W:0%".
std::array<WdlSegment, 3> wdl_segments(std::string_view summary) {
    std::array<WdlSegment, 3> segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const char letter = "WDL"[i];
        segments[i].share = summary_share(summary, letter);
        segments[i].label = fmt::format("{}:{:.0f}%", letter, segments[i].share);
    }
    return segments;
}

// An empty search keeps every index in order. Otherwise the search is lowered once, and each
// game's White, Black, result and date are lowered into one scratch buffer and checked in that
// order until one contains it.
std::vector<std::size_t> shown_games(const std::vector<PgnGame>& games, std::string_view search) {
    std::vector<std::size_t> shown;
    shown.reserve(games.size());
    if (search.empty()) {
        for (std::size_t i = 0; i < games.size(); ++i) shown.push_back(i);
        return shown;
    }
    const std::string needle = lower_text(search);
    std::string scratch;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const PgnGame& g = games[i];
        if (contains_lowered(g.white, needle, scratch) || contains_lowered(g.black, needle, scratch) ||
            contains_lowered(g.result, needle, scratch) || contains_lowered(g.date, needle, scratch))
            shown.push_back(i);
    }
    return shown;
}

// Matches the first move exactly against the table, then the second against that opening's
// replies. For example, {"d4","d5"} gives "D00" and {"e4","a6"} gives "B00". A first move not in
// the table, or no moves, gives "A00".
std::string guess_eco(const std::vector<std::string>& moves) {
    struct Reply {
        std::string_view move, eco;
    };
    struct Opening {
        std::string_view first, alone;
        std::vector<Reply> replies;
    };
    // The table is a function-local static, built once on first use.
    static const Opening kOpenings[] = {
        {"e4",
         "B00",
         {{"c5", "B20"},
          {"e5", "C20"},
          {"e6", "C00"},
          {"c6", "B10"},
          {"d6", "B07"},
          {"g6", "B06"},
          {"Nf6", "B02"},
          {"d5", "B01"}}},
        {"d4", "D00", {{"Nf6", "A45"}, {"d5", "D00"}, {"f5", "A80"}, {"e6", "A40"}, {"c5", "A43"}}},
        {"c4", "A10", {{"e5", "A20"}, {"c5", "A30"}, {"Nf6", "A15"}}},
        {"Nf3", "A04", {{"d5", "A06"}, {"Nf6", "A05"}}},
        {"f4", "A02", {}},
        {"b3", "A01", {}},
    };
    if (moves.empty()) return "A00";
    for (const Opening& o : kOpenings) {
        if (moves[0] != o.first) continue;
        if (moves.size() > 1)
            for (const Reply& r : o.replies)
                if (moves[1] == r.move) return std::string(r.eco);
        // Reached with a single move or an unlisted reply: the opening's own code.
        return std::string(o.alone);
    }
    return "A00";
}

// Trailing slashes are stripped but one character is always kept, so "dir/games.pgn/" gives
// "games.pgn". ".." and a bare "/" count as no file and give an empty name.
std::string database_file_name(const std::string& path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const std::string name = std::filesystem::path(std::string(p)).filename().string();
    return name == ".." || name == "/" ? std::string() : name;
}

// ASCII bytes are lowered directly. Valid two-byte sequences are decoded, lowered by
// `lower_code_point` and encoded again; every mapping there lands in the two-byte range, so the
// byte length stays the same.
std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
            ++i;
            continue;
        }
        // Two-byte sequences hold every letter lowered here; longer ones and bad bytes pass unchanged.
        const auto cp = text::decode_utf8(text.substr(i));
        if (cp && cp->length == 2) {
            text::append_utf8(out, lower_code_point(cp->value));
            i += 2;
            continue;
        }
        // An undecodable byte is copied alone and the scan moves on by one, so bad input never
        // stops the loop.
        const std::size_t length = cp ? cp->length : 1;
        out += text.substr(i, length);
        i += length;
    }
    return out;
}

namespace {

// The pages sit beside the widget builders: in namespace velmora `text` would also name the text
// library.
Element reference_db_page(const App& app) {
    // The opening line is left out when the label is empty or exactly "Starting Position".
    auto page = column().spacing(8).padding(10).width(ui::Fill);
    if (!app.opening_label.empty() && app.opening_label != "Starting Position")
        page.push(text(fmt::format("📖 {}", app.opening_label)).color(rgb(0.1f, 0.5f, 0.8f)));

    // `tm_year` counts from 1900, so the current UTC year is printed with four digits.
    const std::string year = fmt::format("{:04}", utc_now().tm_year + 1900);
    // The globe prefix marks the explorer as on; pressing the button sends `ToggleExplorer`.
    const std::string mega =
        app.explorer_on ? fmt::format("🌐 Mega Database {}", year) : fmt::format("Mega Database {}", year);
    page.push(row({text("Move").width(70), text("Games").width(65), text("Win-Draw-Loss").size(13),
                   horizontal_space(), button(text(mega).size(13)).on_press(msg::ToggleExplorer{})})
                  .align_y(ui::Align::Center)
                  .padding(0, 10));

    // The board theme's background is what `status_text` reads the status colour against.
    const ui::Color behind = theme_palette(app.settings.board_theme).background;
    // A failure text takes precedence, so the waiting line is shown only when there is no failure.
    if (const std::string failure = explorer_failure_shown(app); !failure.empty()) {
        page.push(text(failure).size(13).color(styles::status_text(kFailedText, behind)));
    } else if (explorer_waiting_shown(app)) {
        page.push(text("⏳ Asking the masters explorer...")
                      .size(13)
                      .color(styles::status_text(rgb(0.4f, 0.4f, 0.4f), behind)));
    }
    if (app.explorer_rows.empty()) {
        page.push(text("No evaluations loaded in active context."));
    } else {
        for (const auto& r : app.explorer_rows) page.push(move_row(r));
    }

    page.push(text("Historical Match Database (Click to Analyze):").color(rgb(0.12f, 0.42f, 0.82f)));
    if (app.explorer_game_list.empty()) {
        page.push(text("No matches tracked in active memory buffers."));
    } else {
        for (const auto& e : app.explorer_game_list) page.push(game_entry(e));
    }
    // The whole page, tables included, scrolls as one column.
    return scrollable(std::move(page)).width(ui::Fill).height(ui::Fill);
}

Element browser_page(const App& app) {
    // Both load buttons share size, padding and blue style; "Paste & Analyze" sends `LoadPgnPath`.
    const auto load_button = [](const char* label, Message m) {
        return button(text(label).size(14)).padding(6, 14).style(styles::blue_button).on_press(std::move(m));
    };
    auto page = column({text("Library").size(22), row({load_button("📁 Open File", msg::OpenPgnFile{}),
                                                       load_button("📋 Paste & Analyze", msg::LoadPgnPath{})})
                                                      .spacing(10)});
    // The status line appears only when there is text. A failure gets the red status colour;
    // otherwise no colour is set here.
    if (!app.pgn_file_status.empty()) {
        const ui::Color behind = theme_palette(app.settings.board_theme).background;
        page.push(text(app.pgn_file_status)
                      .size(13)
                      .color_maybe(app.pgn_file_failed
                                       ? std::optional(styles::status_text(kFailedText, behind))
                                       : std::nullopt)
                      .id("pgn-file-status"));
    }
    page.push(library_card(app));
    // Each edit sends the whole new text as `GameSearchChanged`, and `game_list` filters again on
    // the next build.
    page.push(text_input("🔍 Search by Player, Event, Result, or Eco...", app.game_search_text)
                  .id("game-search")
                  .on_input([](std::string t) -> Message { return msg::GameSearchChanged{std::move(t)}; }));
    page.push(browser_header());
    // The list takes the room left but keeps three rows; a lower window scrolls the page.
    page.push(stack({space().height(3 * (kRowHeight + kRowSpacing)), game_list(app)})
                  .width(ui::Fill)
                  .height(ui::Fill));
    // The page's column fills the window and is itself scrollable, so the minimum list height can
    // push it past a low window.
    return scrollable(std::move(page).spacing(10).padding(10).width(ui::Fill).height(ui::Fill))
        .width(ui::Fill)
        .height(ui::Fill);
}

}  // namespace

// The widget builders in the unnamed namespace are reached from the public API only through this
// forwarder and `game_browser`.
ui::Element<Message> reference_db_panel(const App& app) {
    return reference_db_page(app);
}

ui::Element<Message> game_browser(const App& app) {
    return browser_page(app);
}

}  // namespace velmora
