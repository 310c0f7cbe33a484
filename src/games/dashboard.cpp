/*
 * Builds the analytics dashboard screen from ui elements. report_dashboard puts a fixed heading
 * with the Close button above a scrolled page. That page holds the two ID inputs, the Save and
 * Generate buttons, the status text and one player_report_view column for each report the app
 * holds. player_report_view stacks a PlayerReport's counts as titled rows of chips and cards,
 * ending with coach advice and a monthly bar chart. Chip values take their colour pair from
 * chip_value_colors by ChipKind, and pick(dark) chooses one colour of each pair. Every button and
 * input sends a ReportMessage wrapped by report().
 */
#include "games/dashboard.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "app/styles.h"
#include "app/theme.h"
#include "ui/ui.h"

namespace velmora {

namespace {

VELMORA_UI_WIDGETS(Message)

using ui::Color;
using ui::rgb;

// Only the first 24 entries of PlayerReport::monthly become bars; any later entries are left out
// of the chart.
constexpr std::size_t kChartMonths = 24;

// kReportWidth is also the width player_report_view gives each report column. With these values
// kSideBySideWidth is 2*560 + 30 + 2*25 + 20 = 1220.
constexpr float kReportWidth = 560, kReportGap = 30, kPagePadding = 25;
// Two reports side by side need this window width, their page's padding and the scroll bar
// included; in a narrower window they stand one below the other.
constexpr float kSideBySideWidth = 2 * kReportWidth + kReportGap + 2 * kPagePadding + 20;

// Each pair holds two colours, and pick(dark) chooses one by the theme. kLabelGrey tints chip
// labels and kTitle tints headings. The two bar pairs colour the chart's White and Black bars and
// their legend squares.
constexpr ColorPair kLabelGrey{rgb(0.5f, 0.5f, 0.5f), rgb(0.6f, 0.6f, 0.6f)};
constexpr ColorPair kTitle{rgb(0.15f, 0.2f, 0.3f), rgb(0.85f, 0.88f, 0.92f)};
constexpr ColorPair kWhiteBar{rgb(0.55f, 0.6f, 0.68f), rgb(0.85f, 0.87f, 0.9f)};
constexpr ColorPair kBlackBar{rgb(0.2f, 0.22f, 0.26f), rgb(0.45f, 0.48f, 0.55f)};

// Builds the Message in place as its msg::Report alternative from m, so every button and input
// here can send a report message.
Message report(ReportMessage m) {
    return Message(std::in_place_type<msg::Report>, std::move(m));
}

// A heading at the given size, coloured from kTitle for the current theme.
Element title(std::string s, float size, bool dark) {
    return text(std::move(s)).size(size).color(kTitle.pick(dark));
}

// Wraps content in the padded card style shared with the report chips.
Element card(Element content) {
    return container(std::move(content)).padding(15).style(styles::report_card_style);
}

// A filled box, for the chart's bars and legend squares.
Element swatch(Color color, float width, float height) {
    // The style ignores the theme passed in and returns the captured colour every time, so only
    // the caller's colour choice varies with the theme.
    return container(space()).width(width).height(height).style([color](const ui::Theme&) {
        return ui::ContainerStyle{std::nullopt, color, {}, {}};
    });
}

// Shows n in decimal through std::to_string, so numeric counts reuse report_chip.
Element count_chip(std::string label, std::uint64_t n, ChipKind kind, bool dark) {
    return report_chip(std::move(label), std::to_string(n), kind, dark);
}

Element streak_card(const PlayerReport& r, bool dark) {
    // A positive streak reads as wins, a negative one as losses and zero as "-". For example, -3
    // gives "L3". The value is widened to 64 bits before negating, so the lowest int32 value
    // cannot overflow.
    const std::int32_t s = r.current_streak;
    Element current =
        s >= 1  ? report_chip("Curr", fmt::format("W{}", s), ChipKind::Win, dark)
        : s < 0 ? report_chip("Curr", fmt::format("L{}", -static_cast<std::int64_t>(s)), ChipKind::Loss, dark)
                : report_chip("Curr", "-", ChipKind::Neutral, dark);
    return card(column({text("🔥 Streaks").size(15),
                        row({std::move(current),
                             report_chip("Max", fmt::format("W{}", r.max_win_streak), ChipKind::Win, dark)})
                            .spacing(8)})
                    .spacing(8));
}

// One card with a heading and two chips: the wins and losses for one colour.
Element colour_card(const char* label, std::uint64_t wins, std::uint64_t losses, bool dark) {
    return card(column({text(label).size(15), row({count_chip("W", wins, ChipKind::Win, dark),
                                                   count_chip("L", losses, ChipKind::Loss, dark)})
                                                  .spacing(8)})
                    .spacing(8));
}

// counts must hold wins then losses for the opening, the middlegame and the endgame, in that
// order, because each pair feeds one compact chip.
Element phase_card(const char* label, std::array<std::uint64_t, 6> counts, bool dark) {
    return card(column({text(label).size(14), row({report_wl_chips("Open", counts[0], counts[1], dark),
                                                   report_wl_chips("Mid", counts[2], counts[3], dark),
                                                   report_wl_chips("End", counts[4], counts[5], dark)})
                                                  .spacing(6)})
                    .spacing(8));
}

// Results against higher-rated opponents appear as compact W/L text. The average opponent rating
// and the estimated performance rating appear as plain chips.
Element opponent_card(const PlayerReport& r, bool dark) {
    return card(column({text("🥊 Opponent & Rating").size(14),
                        row({report_wl_chips("vs High", r.vs_higher_wins, r.vs_higher_losses, dark),
                             count_chip("Opp ELO", r.avg_opponent_rating, ChipKind::Neutral, dark),
                             count_chip("Est TPR", r.performance_rating, ChipKind::Performance, dark)})
                            .spacing(6)})
                    .spacing(8));
}

Element general_row(const PlayerReport& r, bool dark) {
    // With zero games the share is 0 instead of a division by zero. For example, 12 wins in 20
    // games give 60.0 and a Win chip. Exactly 50.0 is not above 50, so it gets LowShare.
    const float share =
        r.total_games == 0 ? 0.0f : static_cast<float>(r.wins) / static_cast<float>(r.total_games) * 100.0f;
    return row({count_chip("Games", r.total_games, ChipKind::Neutral, dark),
                count_chip("Wins", r.wins, ChipKind::Win, dark),
                count_chip("Losses", r.losses, ChipKind::Loss, dark),
                count_chip("Draws", r.draws, ChipKind::Neutral, dark),
                report_chip("Win %", fmt::format("{:.1f}%", share),
                            share > 50.0f ? ChipKind::Win : ChipKind::LowShare, dark)})
        .spacing(10);
}

// A card with the heading, the opening's name and a fixed note, for the best and the weakest
// opening.
Element opening_card(const char* heading, const std::string& opening, const char* note) {
    return card(column({text(heading).size(16), text(opening).size(14), text(note).size(12)}).spacing(6));
}

Element coach_advice(const PlayerReport& r, bool dark) {
    auto advice = column({title("💡 Master Coach Advice:", 16, dark)}).spacing(8);
    // Adds one bulleted row per opening insight, in stored order; the overall assessment always
    // comes last.
    for (const std::string& insight : r.opening_insights)
        advice.push(row({text("🔹"), text(insight).size(14)}).spacing(8));
    advice.push(text(fmt::format("🧠 Overall Assessment: {}", r.advice)).size(14));
    return advice;
}

// The bar's height is the share itself, with a floor of 2. A 0% month still shows a 2-unit stub,
// and 100% stands 100 tall. The labels round the share to a whole percent and add the game count,
// so 62.4 with 8 games reads "62%" over "8g".
Element bar(float share, std::uint64_t games, ColorPair colors, bool dark) {
    return column({text(fmt::format("{:.0f}%", share)).size(10),
                   swatch(colors.pick(dark), 20, std::max(share, 2.0f)),
                   text(fmt::format("{}g", games)).size(10)})
        .align_x(ui::Align::Center)
        .spacing(2);
}

Element monthly_chart(const PlayerReport& r, bool dark) {
    auto chart = column({title("📊 Monthly Win Rate Trend", 18, dark),
                         row({swatch(kWhiteBar.pick(dark), 10, 10), text(" White Win %").size(12),
                              swatch(kBlackBar.pick(dark), 10, 10), text(" Black Win %").size(12),
                              text(" (g = Games Played)").size(11)})
                             .spacing(4)
                             .align_y(ui::Align::Center)})
                     .spacing(10);
    // With no monthly data the chart ends with a note, and no scroll row is built.
    if (r.monthly.empty()) {
        chart.push(text("No date data available to plot graph.").size(14));
        return chart;
    }
    // Aligning the months to the end lets bars of different heights share one baseline.
    auto months = row().spacing(8).align_y(ui::Align::End);
    const std::size_t shown = std::min(r.monthly.size(), kChartMonths);
    for (std::size_t i = 0; i < shown; ++i) {
        const MonthlyTrend& m = r.monthly[i];
        // Each month shows a White and Black bar pair above its label from chart_month_label, and
        // its column takes m.month as its id.
        months.push(column({row({bar(m.white_win_pct, m.white_games, kWhiteBar, dark),
                                 bar(m.black_win_pct, m.black_games, kBlackBar, dark)})
                                .spacing(3)
                                .align_y(ui::Align::End),
                            text(chart_month_label(m.month)).size(10)})
                        .align_x(ui::Align::Center)
                        .spacing(4)
                        .id(m.month));
    }
    // Horizontal scrolling keeps up to 24 months inside the report's fixed width.
    chart.push(scrollable(std::move(months)).direction(ui::ScrollDirection::Horizontal).width(ui::Fill));
    return chart;
}

Element id_box(const char* label, const char* placeholder, const std::string& value, const char* id,
               std::function<Message(std::string)> on_input) {
    // The input shows value and turns each edit into the message that on_input returns.
    return row({text(label).size(14),
                text_input(placeholder, value).id(id).padding(10).width(250).on_input(std::move(on_input))})
        .spacing(10)
        .align_y(ui::Align::Center);
}

}  // namespace

ColorPair chip_value_colors(ChipKind kind) {
    // Each ChipKind has its own light/dark pair for chip values.
    switch (kind) {
        case ChipKind::Win:
            return {rgb(0.1f, 0.6f, 0.1f), rgb(0.3f, 0.8f, 0.3f)};
        case ChipKind::Loss:
            return {rgb(0.8f, 0.1f, 0.1f), rgb(1.0f, 0.4f, 0.4f)};
        case ChipKind::Neutral:
            return {rgb(0.1f, 0.1f, 0.1f), rgb(0.8f, 0.8f, 0.8f)};
        case ChipKind::LowShare:
            return {rgb(0.8f, 0.4f, 0.0f), rgb(1.0f, 0.7f, 0.3f)};
        case ChipKind::Performance:
            return {rgb(0.5f, 0.1f, 0.6f), rgb(0.7f, 0.4f, 0.9f)};
    }
    // Reached only for a value outside the enumerators; it repeats the Neutral pair.
    return {rgb(0.1f, 0.1f, 0.1f), rgb(0.8f, 0.8f, 0.8f)};
}

ui::Element<Message> report_chip(std::string label, std::string value, ChipKind kind, bool dark) {
    // A small grey label above a larger value coloured by kind, inside the same card style the
    // report cards use.
    return container(column({text(std::move(label)).size(12).color(kLabelGrey.pick(dark)),
                             text(std::move(value)).size(16).color(chip_value_colors(kind).pick(dark))})
                         .spacing(4)
                         .align_x(ui::Align::Center))
        .padding(10, 5)
        .style(styles::report_card_style);
}

ui::Element<Message> report_wld_chips(std::string label, std::uint64_t wins, std::uint64_t losses,
                                      std::uint64_t draws, bool dark) {
    return container(
               column({text(std::move(label)).size(15), row({count_chip("W", wins, ChipKind::Win, dark),
                                                             count_chip("L", losses, ChipKind::Loss, dark),
                                                             count_chip("D", draws, ChipKind::Neutral, dark)})
                                                            .spacing(8)})
                   .spacing(6))
        .padding(10, 15)
        .style(styles::report_card_style);
}

ui::Element<Message> report_wl_chips(std::string label, std::uint64_t wins, std::uint64_t losses, bool dark) {
    // A compact form: wins and losses as text such as "5W" "3L" in the Win and Loss colours. It
    // has padding but no card style, so it sits inside another card, as in phase_card and
    // opponent_card.
    return container(column({text(std::move(label)).size(12),
                             row({text(fmt::format("{}W", wins))
                                      .size(15)
                                      .color(chip_value_colors(ChipKind::Win).pick(dark)),
                                  text(fmt::format("{}L", losses))
                                      .size(15)
                                      .color(chip_value_colors(ChipKind::Loss).pick(dark))})
                                 .spacing(3)})
                         .align_x(ui::Align::Center))
        .padding(8, 4);
}

std::string report_period_text(const PlayerReport& r) {
    // If either end still holds its sentinel string, the period shows as Unknown; otherwise both
    // ends print with each '.' turned into '-'.
    if (r.period_start == "9999.99.99" || r.period_end == "0000.00.00") return "📅 Period: Unknown";
    auto dashed = [](std::string s) {
        std::replace(s.begin(), s.end(), '.', '-');
        return s;
    };
    return fmt::format("📅 Period: {} to {}", dashed(r.period_start), dashed(r.period_end));
}

std::string chart_month_label(const std::string& month) {
    // A text shorter than 7 characters comes back unchanged. Otherwise characters 5-6 and 2-3 are
    // joined with '/', so "YYYY-MM" becomes "MM/YY".
    if (month.size() < 7) return month;
    return fmt::format("{}/{}", month.substr(5, 2), month.substr(2, 2));
}

ui::Element<Message> player_report_view(const PlayerReport& r, bool dark) {
    // The sections run from top to bottom: title and period, overall counts, time controls,
    // colours and streaks, phase breakdowns with opponent strength, best and weakest opening,
    // advice and the chart.
    return column(
               {title(fmt::format("🏆 {} Performance Report", r.source), 24, dark),
                text(report_period_text(r)).size(14), title("📈 General Performance", 18, dark),
                general_row(r, dark), title("⏱ Time Controls Form", 16, dark),
                row({report_wld_chips("⚡ Blitz", r.blitz_wins, r.blitz_losses, r.blitz_draws, dark),
                     report_wld_chips("⏱ Rapid", r.rapid_wins, r.rapid_losses, r.rapid_draws, dark),
                     report_wld_chips("🚀 Bullet", r.bullet_wins, r.bullet_losses, r.bullet_draws, dark)})
                    .spacing(10),
                title("♟️ Color & Form", 16, dark),
                row({colour_card("⚪ White", r.white_wins, r.white_losses, dark),
                     colour_card("⚫ Black", r.black_wins, r.black_losses, dark), streak_card(r, dark)})
                    .spacing(10),
                title("🧠 Deep Phase Analysis", 18, dark),
                row({phase_card("⏱ Overall Phases",
                                {r.opening_wins, r.opening_losses, r.middlegame_wins, r.middlegame_losses,
                                 r.endgame_wins, r.endgame_losses},
                                dark),
                     opponent_card(r, dark)})
                    .spacing(10),
                row({phase_card("⚪ White Phases",
                                {r.white_opening_wins, r.white_opening_losses, r.white_middlegame_wins,
                                 r.white_middlegame_losses, r.white_endgame_wins, r.white_endgame_losses},
                                dark),
                     phase_card("⚫ Black Phases",
                                {r.black_opening_wins, r.black_opening_losses, r.black_middlegame_wins,
                                 r.black_middlegame_losses, r.black_endgame_wins, r.black_endgame_losses},
                                dark)})
                    .spacing(10),
                row({opening_card("🌟 Best Opening", r.best_opening, "Recommendation: Play this more often!"),
                     opening_card("⚠️ Needs Improvement", r.weakest_opening,
                                  "Action: Review lines or switch defense.")})
                    .spacing(10),
                coach_advice(r, dark), monthly_chart(r, dark)})
        .spacing(12)
        .width(kReportWidth);
}

ui::Element<Message> report_dashboard(const App& app) {
    using namespace report_msg;
    // dark is worked out once and passed down, so every ColorPair on the page picks from the same
    // theme.
    const bool dark = is_dark(theme(app));
    // While app.report_loading is set, the button shows a waiting label and gets no on_press
    // handler.
    auto generate = app.report_loading
                        ? button(text("⏳ Analyzing Data...")).padding(10, 20).style(styles::report_button)
                        : button(text("🚀 Generate Master Report"))
                              .padding(10, 20)
                              .style(styles::report_button)
                              .on_press(report(GenerateReport{}));
    // The Lichess report comes first, then the Chess.com one. Either may be absent, and with
    // neither the reports row or column is empty.
    std::vector<Element> columns;
    if (app.lichess_report)
        columns.push_back(player_report_view(*app.lichess_report, dark).with_id("lichess-report"));
    if (app.chesscom_report)
        columns.push_back(player_report_view(*app.chesscom_report, dark).with_id("chesscom-report"));
    // At a window width of 1220 or more the reports sit side by side; narrower windows stack them.
    Element reports = app.settings.window_width >= kSideBySideWidth
                          ? Element(row(std::move(columns)).spacing(kReportGap))
                          : Element(column(std::move(columns)).spacing(kReportGap));
    // The heading stays above the scrolled part, so Close is in view however far the page scrolls.
    auto heading = row({title("📊 Master Chess Analytics Dashboard", 28, dark), horizontal_space(),
                        button(text("❌ Close Dashboard").size(15))
                            .padding(10, 20)
                            .style(styles::close_dashboard_button)
                            .on_press(report(CloseDashboard{}))
                            .id("close-dashboard")})
                       .align_y(ui::Align::Center)
                       .padding(kPagePadding, kPagePadding, 0, kPagePadding);
    // The inputs, buttons and status scroll together with the reports; only the heading stays
    // fixed.
    auto page = column({row({id_box("Lichess ID:", "Enter Lichess ID", app.lichess_id, "lichess-id",
                                    [](std::string t) { return report(LichessIdChanged{std::move(t)}); }),
                             id_box("Chess.com ID:", "Enter Chess.com ID", app.chesscom_id, "chesscom-id",
                                    [](std::string t) { return report(ChessComIdChanged{std::move(t)}); })})
                            .spacing(20),
                        row({button(text("💾 Save IDs"))
                                 .padding(10, 20)
                                 .style(styles::report_button)
                                 .on_press(report(SaveIds{})),
                             std::move(generate)})
                            .spacing(10),
                        text(app.report_status).size(16), std::move(reports)})
                    .spacing(15)
                    .padding(15, kPagePadding, kPagePadding, kPagePadding);
    // The outer container and column fill the window, and the scrollable fills what the heading
    // leaves, so only the page scrolls.
    return container(
               column({std::move(heading),
                       scrollable(std::move(page)).width(ui::Fill).height(ui::Fill).id("report-dashboard")})
                   .width(ui::Fill)
                   .height(ui::Fill))
        .width(ui::Fill)
        .height(ui::Fill)
        .style(styles::report_background);
}

}  // namespace velmora
