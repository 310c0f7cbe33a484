// The player report over a PGN text: the input's first line is the user's name, the rest the games.
// The counts add up (by colour, by phase, by month), shares are percentages, streaks stay within the
// games, and the name's letter case does not change the report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "games/player_report.h"
#include "text/text.h"

namespace {

using namespace velmora;

void check_counts(const PlayerReport& r) {
    FUZZ_CHECK(r.total_games == r.wins + r.losses + r.draws);
    FUZZ_CHECK(r.total_games <= kMaxReportGames);
    FUZZ_CHECK(r.wins == r.white_wins + r.black_wins && r.losses == r.white_losses + r.black_losses);
    FUZZ_CHECK(r.wins == r.opening_wins + r.middlegame_wins + r.endgame_wins);
    FUZZ_CHECK(r.losses == r.opening_losses + r.middlegame_losses + r.endgame_losses);
    FUZZ_CHECK(r.opening_wins == r.white_opening_wins + r.black_opening_wins);
    FUZZ_CHECK(r.middlegame_losses == r.white_middlegame_losses + r.black_middlegame_losses);
    FUZZ_CHECK(r.endgame_wins == r.white_endgame_wins + r.black_endgame_wins);
    FUZZ_CHECK(r.blitz_wins + r.rapid_wins + r.bullet_wins <= r.wins);
    FUZZ_CHECK(r.blitz_draws + r.rapid_draws + r.bullet_draws <= r.draws);
    FUZZ_CHECK(r.vs_higher_wins + r.vs_higher_losses + r.vs_higher_draws <= r.total_games);
    FUZZ_CHECK(r.max_win_streak <= r.wins);
    FUZZ_CHECK(r.current_streak > 0 ? std::uint64_t(r.current_streak) <= r.wins
                                    : std::uint64_t(-std::int64_t(r.current_streak)) <= r.losses);
    std::uint64_t monthly_games = 0;
    for (std::size_t i = 0; i < r.monthly.size(); ++i) {
        const MonthlyTrend& m = r.monthly[i];
        FUZZ_CHECK(i == 0 || r.monthly[i - 1].month < m.month);
        FUZZ_CHECK(m.white_games + m.black_games > 0);
        for (float share : {m.white_win_pct, m.black_win_pct}) FUZZ_CHECK(share >= 0.0f && share <= 100.0f);
        monthly_games += m.white_games + m.black_games;
    }
    FUZZ_CHECK(monthly_games <= r.total_games);
    if (r.total_games == 0) FUZZ_CHECK(r == no_games_report(r.source));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [user, pgn] = fuzz::first_line(fuzz::as_text(data, size));
    const PlayerReport report = compute_player_report(pgn, user, "Lichess");
    check_counts(report);
    std::string shouted(user);
    for (char& c : shouted) c = text::to_upper(c);
    // Each report reads the whole opening table: the second only when the name has small letters.
    if (shouted != user) FUZZ_CHECK(compute_player_report(pgn, shouted, "Lichess") == report);
    return 0;
}
