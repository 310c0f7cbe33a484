/*
 * Builds the opening explorer for the current board from the loaded PGN games. pgn_db_explorer
 * finds, for each game, the move it played from this position, which is the first move when no
 * move has been made yet. It tallies results per distinct move in a list, adds a board arrow for
 * each new move and a descriptive line per game. It then sorts the moves by game count and writes
 * the best move, summary text and rows back into App.
 */
#include "games/reference_db.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "chess/polyglot.h"
#include "chess/san.h"

namespace velmora {

namespace {

// Cap on the explorer's game list, counted across calls because pgn_db_explorer starts from the
// list already in App.
constexpr std::size_t kMaxGameLines = 30;

struct CountedMove {
    std::string_view san;
    PgnMoveStats stats;
};

// The move a game played from the position, or none when it never stood there before its end.
std::optional<std::string_view> next_move(const PgnGame& game, bool at_start, std::uint64_t key) {
    if (at_start) {
        if (game.moves.empty()) return std::nullopt;
        return game.moves.front();
    }
    // Only the first occurrence of the key counts; the move played from it is taken at index k +
    // 1, and a key at the last index gives none.
    const auto& keys = game.position_hashes;
    const auto at = std::find(keys.begin(), keys.end(), key);
    const auto k = static_cast<std::size_t>(at - keys.begin());
    if (at == keys.end() || k + 1 >= game.moves.size()) return std::nullopt;
    return game.moves[k + 1];
}

void count_result(PgnMoveStats& stats, std::string_view result) {
    ++stats.games;
    // Results are tested by substring in this order; a result with none of the three, such as "*",
    // still adds to games.
    if (result.find("1-0") != std::string_view::npos)
        ++stats.white_wins;
    else if (result.find("0-1") != std::string_view::npos)
        ++stats.black_wins;
    else if (result.find("1/2") != std::string_view::npos)
        ++stats.draws;
}

void add_game_line(std::vector<ExplorerGameEntry>& list, const PgnGame& game, std::size_t index) {
    // Entries are identified by their formatted text, so two games with the same players, result
    // and date share one line, which keeps the first game's index.
    if (list.size() >= kMaxGameLines) return;
    std::string line = fmt::format("{} vs {} ({}) [{}]", game.white, game.black, game.result, game.date);
    for (const auto& entry : list)
        if (entry.line == line) return;
    list.push_back({std::move(line), index, false});
}

void add_arrow(std::vector<SquarePair>& arrows, const chess::Position& board, std::string_view san) {
    const auto move = chess::parse_san(board, san);
    if (!move) return;
    const SquarePair arrow{int(move->from()), int(move->to())};
    if (std::find(arrows.begin(), arrows.end(), arrow) == arrows.end()) arrows.push_back(arrow);
}

float share(std::uint64_t part, std::uint64_t whole) {
    return static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
}

}  // namespace

std::string explorer_row_summary(const PgnMoveStats& s) {
    return fmt::format("W:{:.0f}% D:{:.0f}% L:{:.0f}%", share(s.white_wins, s.games), share(s.draws, s.games),
                       share(s.black_wins, s.games));
}

void pgn_db_explorer(App& app) {
    if (app.pgn_db_games.empty()) return;
    // A history of one position means no move has been made, which selects the first-move lookup
    // in next_move.
    const bool at_start = app.game.position_history.size() == 1;
    const std::uint64_t key = chess::position_key(app.game.board);

    // Few distinct moves: a list in order of first appearance beats a map.
    std::vector<CountedMove> counted;
    std::vector<ExplorerGameEntry> game_list = app.explorer_game_list;
    for (std::size_t i = 0; i < app.pgn_db_games.size(); ++i) {
        const PgnGame& game = app.pgn_db_games[i];
        const auto san = next_move(game, at_start, key);
        if (!san) continue;
        auto it =
            std::find_if(counted.begin(), counted.end(), [&](const CountedMove& c) { return c.san == *san; });
        if (it == counted.end()) {
            // The same text gives the same move on this board, so one parse per move serves every game.
            add_arrow(app.explorer_arrows, app.game.board, *san);
            it = counted.insert(counted.end(), {*san, {}});
        }
        count_result(it->stats, game.result);
        add_game_line(game_list, game, i);
    }
    app.explorer_game_list = std::move(game_list);

    // stable_sort keeps first-appearance order among moves with equal counts, so the best move is
    // the earliest seen of the most-played.
    std::stable_sort(counted.begin(), counted.end(), [](const CountedMove& a, const CountedMove& b) {
        return a.stats.games > b.stats.games;
    });
    // With no continuation the earlier rows, best move and summary stay as they were.
    if (counted.empty()) return;

    app.explorer_best_move = std::string(counted.front().san);
    std::string summary;
    std::vector<ExplorerRow> rows;
    rows.reserve(counted.size());
    for (const auto& [san, stats] : counted) {
        if (!summary.empty()) summary += ", ";
        summary += fmt::format("{} ({})", san, stats.games);
        rows.push_back({std::string(san), stats.games, explorer_row_summary(stats)});
    }
    app.explorer_summary = std::move(summary);
    app.explorer_rows = std::move(rows);
}

}  // namespace velmora
