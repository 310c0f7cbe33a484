#include "board/notation_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/styles.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "board/overlay.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/ui.h"

namespace velmora {

namespace {

constexpr ui::Color kOpeningColor = ui::rgb(0.1f, 0.5f, 0.8f);
constexpr ui::Color kMoveNumberColor = ui::rgb(0.5f, 0.5f, 0.5f);
constexpr ui::Color kCurrentMove = ui::rgb8(129, 182, 76);
constexpr ui::Color kPlayedMove = ui::rgb(0, 0, 0);
constexpr ui::Color kWhiteAhead = ui::rgb(0.6f, 0.6f, 0.6f);
constexpr ui::Color kBlackAhead = ui::rgb(0.5f, 0.5f, 0.5f);
constexpr ui::Color kCurrentBackground = ui::rgba(0.5f, 0.7f, 0.3f, 0.15f);
constexpr ui::Color kSideLineColor = ui::rgb(0.35f, 0.55f, 0.75f);
constexpr ui::Color kReportTitle = ui::rgb(0.1f, 0.4f, 0.8f);
constexpr ui::Color kToggleText = ui::rgb(0.4f, 0.4f, 0.4f);

// A move row: a 14-pixel text of line height 1.3 padded 4 above and below; rows stand 2 apart.
constexpr float kMoveRowHeight = 19 + 8;
constexpr float kMoveRowSpacing = 2;
constexpr float kMoveRowPitch = kMoveRowHeight + kMoveRowSpacing;
// Room above and below the rows, within the list's own padding, as a column of rows padded 10 has.
constexpr float kMoveListPadding = 2 * 10;
constexpr float kUsableRows = 10;
constexpr float kFewestRows = 3;
// What the toolbar, the page selector, the engine's lines and the page's margins take of the window.
constexpr float kAroundTheList = 340;
// A label or side line longer than this is cut before its row elides it: a whole commentary in one
// comment costs its row no more than a short one.
constexpr std::size_t kMostRowTextBytes = 240;

// The whole game in playing order, the played moves and then the taken-back ones from the next,
// with what the rows show beside the moves. It holds the game's shared lines, so the rows built
// later, as they scroll into view, cost nothing to keep.
struct MoveList {
    MoveLine played;
    MoveLine ahead;  // the next move last
    SharedPlyTexts labels;
    runtime::Shared<SideLines> side_lines;
    chess::Color first = chess::Color::White;

    std::size_t size() const { return played.size() + ahead.size(); }
    // A game from Black's move leaves White's cell of the first row empty.
    std::size_t skipped() const { return first == chess::Color::Black ? 1 : 0; }
    std::size_t rows() const { return (size() + skipped() + 1) / 2; }
    bool is_played(std::size_t j) const { return j < played.size(); }
    const std::string& text(std::size_t j) const {
        return is_played(j) ? played[j] : ahead[ahead.size() - 1 - (j - played.size())];
    }
};

chess::Color first_mover(const App& app) {
    const auto& history = app.game.position_history;
    return history.empty() ? chess::Color::White : history.front().side_to_move();
}

MoveList move_list(const App& app) {
    return {app.game.san_moves, app.game.san_redo, app.game.review_labels, app.game.side_lines,
            first_mover(app)};
}

bool whites_ply(std::size_t ply, chess::Color first) {
    return (ply % 2 == 0) == (first == chess::Color::White);
}

// One line of a label or side line, as its row shows it: line breaks become spaces, and a long text
// is cut at a character, ending in "…".
std::string row_text(std::string_view s) {
    std::string out;
    if (s.size() > kMostRowTextBytes) {
        std::size_t end = kMostRowTextBytes;
        while (end > 0 && text::is_continuation_byte(s[end])) --end;
        out = std::string(s.substr(0, end)) + "…";
    } else {
        out = std::string(s);
    }
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

// What the report counts and the rows' label colours read in the labels. Reading a label means
// reading it whole, and a label can be a whole commentary: each set of labels is read once, not on
// every view pass and for every row built. The labels are kept, so an equal holder means equal labels.
struct LabelReading {
    SharedPlyTexts labels;
    chess::Color first = chess::Color::White;
    std::optional<NotationReport> report;
    std::unordered_map<std::size_t, ui::Color> colors;
};

LabelReading& reading_of(const SharedPlyTexts& labels, chess::Color first) {
    thread_local LabelReading last;
    if (!(last.labels == labels) || last.first != first) last = LabelReading{labels, first, std::nullopt, {}};
    return last;
}

ui::Color label_color(const MoveList& list, std::size_t j, const std::string& label) {
    auto& colors = reading_of(list.labels, list.first).colors;
    const auto it = colors.find(j);
    return it != colors.end() ? it->second : colors.emplace(j, classification_color(label)).first->second;
}

Element move_button(const MoveList& list, std::size_t j) {
    const bool current = list.played.size() == j + 1;
    const ui::Color color = current                     ? kCurrentMove
                            : list.is_played(j)         ? kPlayedMove
                            : whites_ply(j, list.first) ? kWhiteAhead
                                                        : kBlackAhead;
    auto content = row({text(list.text(j)).size(14).color(color)}).spacing(0);
    if (auto it = list.labels.find(j); it != list.labels.end()) {
        content.push(text(row_text(it->second))
                         .size(12)
                         .color(label_color(list, j, it->second))
                         .overflow(ui::Overflow::Elide));
    }
    if (auto it = list.side_lines.find(j); it != list.side_lines.end()) {
        content.push(text(fmt::format("↳ {}", row_text(it->second)))
                         .size(11)
                         .color(kSideLineColor)
                         .overflow(ui::Overflow::Elide));
    }
    return button(std::move(content))
        .padding(4, 8, 4, 8)
        .width(ui::FillPortion(1))
        .height(kMoveRowHeight)
        .style([color, current](const ui::Theme&, ui::Status) {
            ui::ButtonStyle style;
            style.text_color = color;
            if (current) style.background = kCurrentBackground;
            return style;
        })
        .on_press(msg::GoToPly{j + 1})
        .id(fmt::format("ply-{}", j));
}

// The move numbers' column: 40 wide, and a digit wider for each digit past three, so that "1000."
// and the numbers after it are not cut.
float number_width(std::size_t rows) {
    int digits = 1;
    for (std::size_t n = rows; n >= 10; n /= 10) ++digits;
    return 40.0f + 9.0f * static_cast<float>(std::max(digits - 3, 0));
}

// Row k (from 0) holds move k + 1, White's ply then Black's. A game from Black's move opens with
// Black's half of move 1: "1..." over an empty White cell.
Element move_row(const MoveList& list, std::size_t k) {
    const std::size_t cell = 2 * k;
    const std::string label = cell < list.skipped() ? fmt::format("{}...", k + 1) : fmt::format("{}.", k + 1);
    auto line = row({text(label).size(14).width(number_width(list.rows())).color(kMoveNumberColor)})
                    .spacing(4)
                    .padding(0, 12, 0, 12)
                    .align_y(ui::Align::Center);
    for (std::size_t c = cell; c < cell + 2; ++c) {
        if (c >= list.skipped() && c - list.skipped() < list.size())
            line.push(move_button(list, c - list.skipped()));
        else
            line.push(space().width(ui::FillPortion(1)).height(10));
    }
    return std::move(line).id(fmt::format("move-row-{}", k + 1));
}

Element opening_line(const App& app) {
    auto line = row().spacing(10);
    if (!app.opening_label.empty() && app.opening_label != "Starting Position")
        line.push(text(app.opening_label).bold().size(13).color(kOpeningColor));
    return line;
}

Element report_card(const char* side, const ReportSide& s) {
    struct Line {
        std::string text;
        ui::Color color;
    };
    const std::array<Line, 7> lines = {{
        {fmt::format("Accuracy: {:.1f}%", s.accuracy), ui::rgb(0.5f, 0.6f, 0.1f)},
        {fmt::format("Best/Book: {}", s.best), ui::rgb(0.1f, 0.6f, 0.1f)},
        {fmt::format("Excellent: {}", s.excellent), ui::rgb(0.2f, 0.7f, 0.2f)},
        {fmt::format("Good: {}", s.good), ui::rgb(0.4f, 0.6f, 0.4f)},
        {fmt::format("Inacc: {}", s.inaccuracies), ui::rgb(0.8f, 0.7f, 0.1f)},
        {fmt::format("Mistakes: {}", s.mistakes), ui::rgb(0.9f, 0.4f, 0.0f)},
        {fmt::format("Blunders: {}", s.blunders), ui::rgb(0.8f, 0.1f, 0.1f)},
    }};
    auto card = column({text(side).size(14).bold()}).spacing(5).width(ui::FillPortion(1));
    for (const Line& line : lines) card.push(text(line.text).size(13).color(line.color));
    return card;
}

Element review_report(const App& app) {
    auto header =
        button(row({text(fmt::format("📊 Pro Game Analysis Report ({})", app.game.game_result))
                        .bold()
                        .size(16)
                        .color(kReportTitle),
                    horizontal_space(),
                    text(app.view_option ? "▲ Hide Details" : "▼ View Report").size(12).color(kToggleText)}))
            .style(styles::themed_button)
            .padding(8, 12, 8, 12)
            .width(ui::Fill)
            .on_press(msg::ToggleViewOption{})
            .id("report-header");
    auto report = column({std::move(header)});
    if (app.view_option) {
        LabelReading& reading = reading_of(app.game.review_labels, first_mover(app));
        if (!reading.report) reading.report = count_report(reading.labels, reading.first);
        const NotationReport counts = *reading.report;
        report.push(row({report_card("White", counts.white), report_card("Black", counts.black)})
                        .padding(10, 15, 10, 15)
                        .spacing(20));
    }
    return container(std::move(report)).width(ui::Fill).style(styles::light_card);
}

Element paste_box(const App& app) {
    const auto action = [](const char* label, Message m) {
        return button(text(label).size(14)).style(styles::themed_button).on_press(std::move(m));
    };
    auto box =
        column({row({text_input("📝 Paste PGN text here to analyze...", app.pasted_pgn_text)
                         .padding(8)
                         .width(ui::FillPortion(3))
                         .on_input([](std::string t) -> Message { return msg::PgnTextChanged{std::move(t)}; })
                         .id("pgn-paste"),
                     action("🚀 Analyze", msg::LoadPgnText{})
                         .padding(8)
                         .width(ui::FillPortion(1))
                         .id("pgn-analyze")})
                    .spacing(10),
                row({action("📥 Save", msg::SaveGamePgn{}).padding(6, 15, 6, 15),
                     action("➕ Update", msg::AppendGamePgn{}).padding(6, 15, 6, 15).id("pgn-append")})
                    .spacing(15)})
            .padding(10)
            .spacing(15);
    // What the last "📥 Save" or "➕ Update" did, under the buttons; a failure in the error colour.
    if (!app.game.file_status.text.empty()) {
        const ui::Color behind = theme_palette(app.settings.board_theme).background;
        box.push(text(app.game.file_status.text)
                     .size(12)
                     .color(app.game.file_status.failed ? styles::failure_text(behind)
                                                        : styles::success_text(behind))
                     .id("pgn-append-status"));
    }
    return box;
}

struct WordCount {
    std::string_view word;
    std::uint32_t ReportSide::*count;
};

// First hit wins, in this order.
constexpr std::array<WordCount, 9> kWords = {{
    {"Blunder", &ReportSide::blunders},
    {"Mistake", &ReportSide::mistakes},
    {"Inaccuracy", &ReportSide::inaccuracies},
    {"Excellent", &ReportSide::excellent},
    {"Great", &ReportSide::excellent},
    {"Good", &ReportSide::good},
    {"Best", &ReportSide::best},
    {"Book", &ReportSide::best},
    {"Brilliant", &ReportSide::best},
}};
constexpr auto kReportWords = [] {
    std::array<std::string_view, kWords.size()> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = kWords[i].word;
    return words;
}();

float report_accuracy(const ReportSide& s) {
    const float penalty = 20.0f * static_cast<float>(s.blunders) + 10.0f * static_cast<float>(s.mistakes) +
                          4.0f * static_cast<float>(s.inaccuracies);
    const float moves = static_cast<float>(std::max<std::uint32_t>(s.labelled, 1));
    return std::clamp(100.0f - 2.0f * penalty / moves, 0.0f, 100.0f);
}

}  // namespace

NotationReport count_report(const PlyTexts& labels, chess::Color first) {
    NotationReport report;
    for (const auto& [ply, label] : labels) {
        ReportSide& side = whites_ply(ply, first) ? report.white : report.black;
        ++side.labelled;
        if (const auto hit = text::first_occurring(label, kReportWords)) ++(side.*(kWords[*hit].count));
    }
    report.white.accuracy = report_accuracy(report.white);
    report.black.accuracy = report_accuracy(report.black);
    return report;
}

namespace {

// The height of the rows the move list keeps in a window of this height; the paste box and the
// report below it scroll in what is left.
float move_list_min_height(float window_height) {
    const float rows =
        std::clamp(std::floor((window_height - kAroundTheList) / kMoveRowPitch), kFewestRows, kUsableRows);
    return rows * kMoveRowPitch + kMoveListPadding;
}

}  // namespace

ui::Element<Message> notation_page(const App& app) {
    // Only the rows in view are built, so a game of any length costs its list the same.
    const MoveList moves = move_list(app);
    auto rows =
        virtual_list(moves.rows(), kMoveRowHeight, [moves](std::size_t k) { return move_row(moves, k); })
            .spacing(kMoveRowSpacing)
            .width(ui::Fill)
            .height(ui::Fill)
            .min_height(move_list_min_height(app.settings.window_height))
            .id("move-list");
    if (!app.game.san_moves.empty()) rows.keep_in_view((app.game.san_moves.size() - 1 + moves.skipped()) / 2);
    auto list = container(std::move(rows)).padding(10, 10, 10, 10).width(ui::Fill).height(ui::Fill);
    // The paste box first, so that it is in view without scrolling; the report under it.
    auto below = column({paste_box(app)}).spacing(10);
    if (app.mode == BoardMode::Analysis && !app.reviewing) below.push(review_report(app));
    auto page = column({opening_line(app), std::move(list),
                        scrollable(std::move(below)).width(ui::Fill).id("notation-below")})
                    .spacing(10);
    return container(std::move(page)).padding(5, 10, 5, 10).width(ui::Fill).height(ui::Fill);
}

}  // namespace velmora
