#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

struct MonthlyTrend {
    std::string month;  // "yyyy.mm"
    std::uint64_t white_games = 0;
    float white_win_pct = 0.0f;
    float black_win_pct = 0.0f;
    std::uint64_t black_games = 0;
    bool operator==(const MonthlyTrend&) const = default;
};

// The statistics of one player's recent games from one source.
struct PlayerReport {
    std::string source;  // "Lichess" or "Chess.com"
    std::string period_start;
    std::string period_end;
    std::string best_opening;
    std::string weakest_opening;
    std::vector<std::string> opening_insights;
    std::string advice;
    std::vector<MonthlyTrend> monthly;  // ascending by month
    std::uint64_t total_games = 0;
    std::uint64_t wins = 0;
    std::uint64_t losses = 0;
    std::uint64_t draws = 0;
    std::uint64_t opening_wins = 0;  // fewer than 42 plies
    std::uint64_t opening_losses = 0;
    std::uint64_t middlegame_wins = 0;  // 42 to 81 plies
    std::uint64_t middlegame_losses = 0;
    std::uint64_t endgame_wins = 0;  // 82 plies or more
    std::uint64_t endgame_losses = 0;
    std::uint64_t vs_higher_wins = 0;
    std::uint64_t vs_higher_losses = 0;
    std::uint64_t vs_higher_draws = 0;
    std::uint64_t avg_opponent_rating = 0;
    std::uint64_t white_wins = 0;
    std::uint64_t white_losses = 0;
    std::uint64_t black_wins = 0;
    std::uint64_t black_losses = 0;
    std::uint64_t blitz_wins = 0;
    std::uint64_t blitz_losses = 0;
    std::uint64_t blitz_draws = 0;
    std::uint64_t rapid_wins = 0;
    std::uint64_t rapid_losses = 0;
    std::uint64_t rapid_draws = 0;
    std::uint64_t bullet_wins = 0;
    std::uint64_t bullet_losses = 0;
    std::uint64_t bullet_draws = 0;
    std::uint64_t performance_rating = 0;
    std::uint64_t max_win_streak = 0;
    std::uint64_t white_opening_wins = 0;
    std::uint64_t white_opening_losses = 0;
    std::uint64_t white_middlegame_wins = 0;
    std::uint64_t white_middlegame_losses = 0;
    std::uint64_t white_endgame_wins = 0;
    std::uint64_t white_endgame_losses = 0;
    std::uint64_t black_opening_wins = 0;
    std::uint64_t black_opening_losses = 0;
    std::uint64_t black_middlegame_wins = 0;
    std::uint64_t black_middlegame_losses = 0;
    std::uint64_t black_endgame_wins = 0;
    std::uint64_t black_endgame_losses = 0;
    std::int32_t current_streak = 0;  // > 0 wins, < 0 losses, 0 after a draw

    bool operator==(const PlayerReport&) const = default;
};

// The report of a source without games: every count 0, the period "9999.99.99" to "0000.00.00".
PlayerReport no_games_report(std::string_view source);

// The report on the user's games in a PGN text: at most kMaxReportGames games the user played
// (the player name equal to `user`, letter case aside), counted in text order. Streaks follow the
// games' time order (UTCDate, UTCTime).
PlayerReport compute_player_report(std::string_view pgn, std::string_view user, std::string_view source);

inline constexpr std::size_t kMaxReportGames = 500;

// The text between the first and the second double quote of a tag line; empty without two quotes.
std::string pgn_tag_value(std::string_view line);

// The ids of player_ids.txt's text "lichess,chesscom", without the white space and line breaks
// around each, and what was wrong with the text, for the dashboard's status line: with more than two
// ids the first two are taken; a text without a comma gives none.
struct PlayerIds {
    std::string lichess;
    std::string chesscom;
    std::string problem;  // empty when the text was as the program writes it
};
PlayerIds parse_player_ids(std::string_view text);

namespace report_msg {

struct LichessIdChanged {
    std::string text;
    bool operator==(const LichessIdChanged&) const = default;
};
struct ChessComIdChanged {
    std::string text;
    bool operator==(const ChessComIdChanged&) const = default;
};
struct GenerateReport {
    bool operator==(const GenerateReport&) const = default;
};
struct StatusChanged {
    std::string text;
    bool operator==(const StatusChanged&) const = default;
};
// A report job's answer: the report or why there is none, for the GenerateReport it answers.
struct LichessReportReady {
    std::optional<PlayerReport> report;
    std::string error;
    std::uint64_t request = 0;
    bool operator==(const LichessReportReady&) const = default;
};
struct ChessComReportReady {
    std::optional<PlayerReport> report;
    std::string error;
    std::uint64_t request = 0;
    bool operator==(const ChessComReportReady&) const = default;
};
struct SaveIds {
    bool operator==(const SaveIds&) const = default;
};
struct CloseDashboard {
    bool operator==(const CloseDashboard&) const = default;
};

}  // namespace report_msg

using ReportMessage =
    std::variant<report_msg::LichessIdChanged, report_msg::ChessComIdChanged, report_msg::GenerateReport,
                 report_msg::StatusChanged, report_msg::LichessReportReady, report_msg::ChessComReportReady,
                 report_msg::SaveIds, report_msg::CloseDashboard>;

}  // namespace velmora
