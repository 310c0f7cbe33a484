/*
 * Tests the player performance report: chip colours per kind and theme brightness, the report of
 * no games, the win-share threshold, streak texts, the monthly chart and its month labels, and the
 * dashboard holding the reports with its ID input and buttons. Most tests build Element trees and
 * search them with ui query helpers and the local chip() finder. The last test renders the
 * dashboard into a widget harness at each checked window size and compares widget rectangles with
 * the visible areas.
 */
#include "games/dashboard.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/theme.h"
#include "games/screen_fixture.h"
#include "settings/enums.h"
#include "support/report_fixtures.h"
#include "support/temp_folder.h"
#include "ui/ui.h"

namespace velmora {
namespace {

using Element = ui::Element<Message>;
using ui::rgb;

PlayerReport empty_report() {
    return no_games_report("Lichess");
}

// Texts and colours of the chip labelled `label`.
struct Chip {
    std::string value;
    std::optional<ui::Color> color;
};
// Walks every container and collects all texts beneath it; a container matches only when exactly
// two texts lie under it and the first is the label, so larger enclosing containers never match.
// The second text's content and colour are returned, or nullopt when nothing matches.
std::optional<Chip> chip(const Element& view, std::string_view label) {
    std::optional<Chip> found;
    ui::visit(view, [&](const Element& e) {
        if (!e.template get<ui::node::Container>()) return false;
        std::vector<const ui::node::Text*> texts;
        ui::visit(e, [&](const Element& x) {
            if (auto t = x.template get<ui::node::Text>()) texts.push_back(t);
            return false;
        });
        if (texts.size() != 2 || texts[0]->props.content != label) return false;
        found = Chip{texts[1]->props.content, texts[1]->props.color};
        return true;
    });
    return found;
}

// Each kind has a light and a dark value colour; the label is grey at size 12 whatever the kind, a
// lighter grey in the dark theme.
TEST(Dashboard, ChipColoursByKindAndThemeBrightness) {
    struct Case {
        ChipKind kind;
        ui::Color light, dark;
    };
    const Case cases[] = {
        {ChipKind::Win, rgb(0.1f, 0.6f, 0.1f), rgb(0.3f, 0.8f, 0.3f)},
        {ChipKind::Loss, rgb(0.8f, 0.1f, 0.1f), rgb(1.0f, 0.4f, 0.4f)},
        {ChipKind::Neutral, rgb(0.1f, 0.1f, 0.1f), rgb(0.8f, 0.8f, 0.8f)},
        {ChipKind::LowShare, rgb(0.8f, 0.4f, 0.0f), rgb(1.0f, 0.7f, 0.3f)},
        {ChipKind::Performance, rgb(0.5f, 0.1f, 0.6f), rgb(0.7f, 0.4f, 0.9f)},
    };
    for (const auto& c : cases) {
        for (const bool dark : {false, true}) {
            const Element e = report_chip("Label", "7", c.kind, dark);
            const auto t = chip(e, "Label");
            ASSERT_TRUE(t);
            EXPECT_EQ(t->value, "7");
            EXPECT_EQ(t->color, dark ? c.dark : c.light) << static_cast<int>(c.kind) << dark;
            const auto* label = ui::find_text(e, "Label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->props.color, dark ? rgb(0.6f, 0.6f, 0.6f) : rgb(0.5f, 0.5f, 0.5f));
            EXPECT_EQ(label->props.size, 12.0f);
        }
    }
}

// With no games the win share reads 0.0% in the light LowShare colour, the current streak reads
// "-" in the light Neutral colour, the best streak reads W0, and no chart or insight lines appear.
TEST(Dashboard, ReportOfNoGames) {
    const Element view = player_report_view(empty_report(), false);
    EXPECT_TRUE(ui::has_text(view, "🏆 Lichess Performance Report"));
    EXPECT_TRUE(ui::has_text(view, "📅 Period: Unknown"));
    const auto share = chip(view, "Win %");
    ASSERT_TRUE(share);
    EXPECT_EQ(share->value, "0.0%");
    EXPECT_EQ(share->color, rgb(0.8f, 0.4f, 0.0f));
    const auto streak = chip(view, "Curr");
    ASSERT_TRUE(streak);
    EXPECT_EQ(streak->value, "-");
    EXPECT_EQ(streak->color, rgb(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(chip(view, "Max")->value, "W0");
    EXPECT_TRUE(ui::has_text(view, "No date data available to plot graph."));
    EXPECT_TRUE(ui::has_text(view, "🧠 Overall Assessment: Solid performance!"));
    EXPECT_FALSE(ui::has_text(view, "🔹"));  // no insights
}

// The share is wins over total_games with one decimal, draws counting in the total: 1 of 2 is
// 50.0% and stays LowShare, 2 of 3 is 66.7% and Win, 1 of 4 is 25.0%.
TEST(Dashboard, WinShareAboveHalfIsAWinColour) {
    struct Case {
        std::uint64_t wins, losses, draws;
        const char* text;
        ChipKind kind;
    };
    const Case cases[] = {
        {1, 1, 0, "50.0%", ChipKind::LowShare},
        {2, 1, 0, "66.7%", ChipKind::Win},
        {1, 2, 1, "25.0%", ChipKind::LowShare},
    };
    for (const auto& c : cases) {
        PlayerReport r = empty_report();
        r.wins = c.wins;
        r.losses = c.losses;
        r.draws = c.draws;
        r.total_games = c.wins + c.losses + c.draws;
        for (const bool dark : {false, true}) {
            const auto share = chip(player_report_view(r, dark), "Win %");
            ASSERT_TRUE(share);
            EXPECT_EQ(share->value, c.text);
            EXPECT_EQ(share->color, chip_value_colors(c.kind).pick(dark)) << c.text;
        }
    }
}

TEST(Dashboard, StreaksAndPeriod) {
    PlayerReport r = empty_report();
    r.period_start = "2025.01.02";
    r.period_end = "2026.03.04";
    r.max_win_streak = 4;
    struct Case {
        std::int32_t streak;
        const char* text;
        ChipKind kind;
    };
    // A negative streak reads L with its size, a positive one W, zero "-"; the colours are checked
    // in the dark theme.
    for (const Case c :
         {Case{-3, "L3", ChipKind::Loss}, Case{2, "W2", ChipKind::Win}, Case{0, "-", ChipKind::Neutral}}) {
        r.current_streak = c.streak;
        const Element view = player_report_view(r, true);
        const auto current = chip(view, "Curr");
        ASSERT_TRUE(current);
        EXPECT_EQ(current->value, c.text);
        EXPECT_EQ(current->color, chip_value_colors(c.kind).dark);
        EXPECT_EQ(chip(view, "Max")->value, "W4");
        // The dotted period dates are shown with dashes.
        EXPECT_TRUE(ui::has_text(view, "📅 Period: 2025-01-02 to 2026-03-04"));
    }
}

TEST(Dashboard, ChartShowsTheOldest24Months) {
    PlayerReport r = empty_report();
    // Thirty months from 2020.01 to 2022.06, key year.month with a two-digit month; the first
    // month has 0% won and the second 50.5% and 12.5%.
    for (int i = 0; i < 30; ++i) {
        r.monthly.push_back({fmt::format("{}.{:02}", 2020 + i / 12, i % 12 + 1), 2, i == 0 ? 0.0f : 50.5f,
                             i == 1 ? 12.5f : 0.0f, 1});
    }
    const Element view = player_report_view(r, false);
    // Only the first 24 months, 2020.01 to 2021.12, are drawn.
    EXPECT_TRUE(ui::has_text(view, "01/20"));
    EXPECT_TRUE(ui::has_text(view, "12/21"));
    EXPECT_FALSE(ui::has_text(view, "01/22"));
    const auto months =
        ui::find_all(view, [](const Element& e) { return e.id().find('.') != std::string::npos; });
    EXPECT_EQ(months.size(), 24u);
    // Half to even in the labels: 50.5 reads 50, 12.5 reads 12.
    EXPECT_TRUE(ui::has_text(*ui::find_by_id(view, "2020.02"), "50%"));
    EXPECT_TRUE(ui::has_text(*ui::find_by_id(view, "2020.02"), "12%"));
    // The first and last numbers of each month entry show as game counts, "2g" and "1g".
    EXPECT_TRUE(ui::has_text(*ui::find_by_id(view, "2020.01"), "2g"));
    EXPECT_TRUE(ui::has_text(*ui::find_by_id(view, "2020.01"), "1g"));

    // A month of White games all lost: a bar of 2 px labelled 0%.
    const Element* first = ui::find_by_id(view, "2020.01");
    ASSERT_NE(first, nullptr);
    const auto bars = ui::find_all(*first, [](const Element& e) {
        const auto* c = e.template get<ui::node::Container>();
        return c && c->props.width == ui::Length(20.0f);
    });
    // A month has two bars 20 px wide; the first, at 0%, still gets a height of 2.
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0]->template get<ui::node::Container>()->props.height, ui::Length(2.0f));
    EXPECT_TRUE(ui::has_text(*first, "0%"));
}

// A key starting YYYY.MM reads MM/YY, any day part ignored; a one-digit month is returned
// unchanged.
TEST(Dashboard, MonthLabels) {
    EXPECT_EQ(chart_month_label("2026.03"), "03/26");
    EXPECT_EQ(chart_month_label("2026.03.01"), "03/26");
    EXPECT_EQ(chart_month_label("2026.3"), "2026.3");
}

// Only the Chess.com report is set, so only its column shows; for every board theme the Wins
// colour follows the brightness of theme(app), and the input and buttons send their Report
// messages.
TEST(Dashboard, ColumnsForTheReportsPresentInTheThemeBrightness) {
    test::Sandbox sandbox;
    App app = boot(true);
    app.lichess_id = "ana";
    app.report_status = "Analysis Complete!";
    PlayerReport r = empty_report();
    r.source = "Chess.com";
    r.wins = r.total_games = 1;
    app.chesscom_report = r;
    for (const BoardTheme board : all_board_themes()) {
        app.settings.board_theme = board;
        const bool dark = is_dark(theme(app));
        const Element view = report_dashboard(app);
        EXPECT_FALSE(ui::has_text(view, "🏆 Lichess Performance Report"));
        EXPECT_TRUE(ui::has_text(view, "🏆 Chess.com Performance Report"));
        EXPECT_TRUE(ui::has_text(view, "Analysis Complete!"));
        EXPECT_EQ(chip(view, "Wins")->color, chip_value_colors(ChipKind::Win).pick(dark))
            << display_text(board);
        const auto* input = ui::find_text_input(view, "Enter Lichess ID");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(*input->props.value, "ana");
        EXPECT_EQ(input->on_input("bo"), Message(msg::Report{report_msg::LichessIdChanged{"bo"}}));
        const auto* generate = ui::find_button(view, "🚀 Generate Master Report");
        ASSERT_NE(generate, nullptr);
        EXPECT_EQ(generate->on_press, Message(msg::Report{report_msg::GenerateReport{}}));
        const auto* save = ui::find_button(view, "💾 Save IDs");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->on_press, Message(msg::Report{report_msg::SaveIds{}}));
    }
}

// With both reports, Close and every text of both columns lie inside the part of the window they
// are seen in, the page scrolling only up and down.
TEST(DashboardOnScreen, BothReportsAndCloseFitTheWindow) {
    test::Sandbox sandbox;
    // Each checked window size boots its own app with both full reports and renders the screen.
    for (const test::WindowSize size : test::kCheckedSizes) {
        SCOPED_TRACE(test::size_name(size));
        App app = test::booted_app(sandbox, size);
        app.report_open = true;
        app.lichess_id = "DrNykterstein";
        app.chesscom_id = "MagnusCarlsen";
        app.report_status = "Analysis Complete!";
        app.lichess_report = test::full_report("Lichess");
        app.chesscom_report = test::full_report("Chess.com");
        ui::test::Harness<Message> h(size.width, size.height);
        test::render_screen(h, app, "dashboard-" + test::size_name(size));

        const QWidget* close = h.find("close-dashboard");
        ASSERT_NE(close, nullptr);
        // Close must lie inside the window and its visible area, and be no narrower than its size
        // hint.
        EXPECT_TRUE(h.window()->rect().contains(test::window_rect(close)));
        EXPECT_TRUE(test::visible_area(close).contains(test::window_rect(close)));
        EXPECT_GE(close->width(), close->sizeHint().width());
        for (const char* id : {"lichess-report", "chesscom-report"}) {
            const QWidget* report = h.find(id);
            ASSERT_NE(report, nullptr) << id;
            const QRect area = test::visible_area(report);
            // Each report column must show more than 100 px of height.
            EXPECT_GT(area.height(), 100) << id;
            for (const auto* t : test::shown_texts(report)) {
                // The chart's months scroll sideways in their own scroller, which has to fit.
                const QRect seen = test::visible_area(t);
                // A text seen through exactly the column's area is checked by its own window
                // rectangle; one clipped by an inner scroller is checked by its visible part.
                const QRect at = seen == area ? test::window_rect(t) : seen;
                EXPECT_TRUE(at.left() >= area.left() && at.right() <= area.right())
                    << id << ": \"" << t->text().toStdString() << "\" at x " << at.left() << " to "
                    << at.right() << ", seen from " << area.left() << " to " << area.right();
            }
        }
    }
}

}  // namespace
}  // namespace velmora
