/*
 * Builds a player report with every section filled, long opening texts and many monthly rows,
 * starting from what no_games_report gives for `source`, so tests can check how the report copes
 * with a lot of content.
 */
#pragma once

#include <fmt/format.h>

#include "games/player_report.h"

namespace velmora::test {

// A report with every section filled and long texts.
inline PlayerReport full_report(const char* source) {
    PlayerReport r = no_games_report(source);
    r.period_start = "2025.01.02";
    r.period_end = "2026.03.04";
    r.total_games = r.wins = 1234;
    r.current_streak = -12;
    r.max_win_streak = 15;
    r.avg_opponent_rating = r.performance_rating = 2345;
    r.best_opening = "Sicilian Defense | Najdorf Variation, English Attack (63% Win)";
    r.weakest_opening = "Caro Kann Defense | Advance Variation, Short Variation (20% Win)";
    r.opening_insights = {"Your Sicilian Defense | Najdorf Variation is deadly!",
                          "Struggling against Caro Kann."};
    // Thirty rows whose labels cycle through 2024.01 to 2024.12, so i = 13 gives 2024.02 again;
    // every row carries the same figures.
    for (int i = 0; i < 30; ++i)
        r.monthly.push_back({fmt::format("2024.{:02}", i % 12 + 1), 100, 100.0f, 50.5f, 99});
    return r;
}

}  // namespace velmora::test
