#include "board/notation_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/styles.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "board/overlay.h"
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

// A move row: a 14-pixel text of line height 1.3 padded 4 above and below, and the rows' spacing.
constexpr float kMoveRowPitch = 19 + 8 + 2;
constexpr float kMoveListPadding = 2 * (10 + 10);
constexpr float kUsableRows = 10;
constexpr float kFewestRows = 3;
// What the toolbar, the page selector, the engine's lines and the page's margins take of the window.
constexpr float kAroundTheList = 340;

struct MoveEntry {
    std::string_view text;
    bool played;
};

// The whole game in playing order: the played moves, then the taken-back ones from the next.
std::vector<MoveEntry> move_entries(const App& app) {
    std::vector<MoveEntry> entries;
    for (const auto& san : app.game.san_moves) entries.push_back({san, true});
    for (auto it = app.game.san_redo.rbegin(); it != app.game.san_redo.rend(); ++it)
        entries.push_back({*it, false});
    return entries;
}

chess::Color first_mover(const App& app) {
    const auto& history = app.game.position_history;
    return history.empty() ? chess::Color::White : history.front().side_to_move();
}

bool whites_ply(std::size_t ply, chess::Color first) {
    return (ply % 2 == 0) == (first == chess::Color::White);
}

Element move_button(const App& app, const std::vector<MoveEntry>& entries, std::size_t j) {
    const bool current = app.game.san_moves.size() == j + 1;
    const ui::Color color = current                           ? kCurrentMove
                            : entries[j].played               ? kPlayedMove
                            : whites_ply(j, first_mover(app)) ? kWhiteAhead
                                                              : kBlackAhead;
    auto content = row({text(std::string(entries[j].text)).size(14).color(color)}).spacing(0);
    if (auto it = app.game.review_labels.find(j); it != app.game.review_labels.end())
        content.push(text(it->second).size(12).color(classification_color(it->second)));
    if (auto it = app.game.side_lines.find(j); it != app.game.side_lines.end())
        content.push(text(fmt::format("↳ {}", it->second)).size(11).color(kSideLineColor));
    return button(std::move(content))
        .padding(4, 8, 4, 8)
        .width(ui::FillPortion(1))
        .style([color, current](const ui::Theme&, ui::Status) {
            ui::ButtonStyle style;
            style.text_color = color;
            if (current) style.background = kCurrentBackground;
            return style;
        })
        .on_press(msg::GoToPly{j + 1})
        .id(fmt::format("ply-{}", j));
}

// Row k holds move k, White's ply then Black's. A game from Black's move opens with Black's half of
// move 1: "1..." over an empty White cell.
Element move_rows(const App& app) {
    const std::vector<MoveEntry> entries = move_entries(app);
    const std::size_t skipped = first_mover(app) == chess::Color::Black ? 1 : 0;
    auto rows = column().padding(10, 12, 10, 12).spacing(2);
    for (std::size_t cell = 0; cell < entries.size() + skipped; cell += 2) {
        const std::size_t number = cell / 2 + 1;
        const std::string label = cell < skipped ? fmt::format("{}...", number) : fmt::format("{}.", number);
        auto line = row({text(label).size(14).width(40).color(kMoveNumberColor)}).spacing(4);
        for (std::size_t c = cell; c < cell + 2; ++c) {
            if (c >= skipped && c - skipped < entries.size())
                line.push(move_button(app, entries, c - skipped));
            else
                line.push(space().width(ui::FillPortion(1)).height(10));
        }
        rows.push(std::move(line).id(fmt::format("move-row-{}", number)));
    }
    return rows;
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
        const NotationReport counts = count_report(app.game.review_labels, first_mover(app));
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
        column({row({text_input("📝 Paste PGN text here to analyze...", *app.pasted_pgn_text)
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
        const auto hit = std::find_if(kWords.begin(), kWords.end(), [&label = label](const WordCount& w) {
            return label.find(w.word) != std::string::npos;
        });
        if (hit != kWords.end()) ++(side.*(hit->count));
    }
    report.white.accuracy = report_accuracy(report.white);
    report.black.accuracy = report_accuracy(report.black);
    return report;
}

namespace {

// The rows the move list keeps in a window of this height; the paste box and the report below it
// scroll in what is left.
float move_list_min_height(float window_height) {
    const float rows =
        std::clamp(std::floor((window_height - kAroundTheList) / kMoveRowPitch), kFewestRows, kUsableRows);
    return rows * kMoveRowPitch + kMoveListPadding;
}

}  // namespace

ui::Element<Message> notation_page(const App& app) {
    auto list = scrollable(column({move_rows(app)}).padding(10).spacing(5))
                    .width(ui::Fill)
                    .height(ui::Fill)
                    .min_height(move_list_min_height(app.settings.window_height))
                    .id("move-list");
    if (!app.game.san_moves.empty()) list.keep_in_view(fmt::format("ply-{}", app.game.san_moves.size() - 1));
    // The paste box first, so that it is in view without scrolling; the report under it.
    auto below = column({paste_box(app)}).spacing(10);
    if (app.mode == BoardMode::Analysis && !app.reviewing) below.push(review_report(app));
    auto page = column({opening_line(app), std::move(list),
                        scrollable(std::move(below)).width(ui::Fill).id("notation-below")})
                    .spacing(10);
    return container(std::move(page)).padding(5, 10, 5, 10).width(ui::Fill).height(ui::Fill);
}

}  // namespace velmora
