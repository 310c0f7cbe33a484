/*
 * Tests of the reference-game explorer: each builds an App whose pgn_db_games hold parsed games
 * and whose board and position_history hold the reached position, then calls pgn_db_explorer and
 * checks the rows, best move, summary, arrows and game list it fills. Rows count the move each
 * matching game played next, ordered by count with ties in first-seen order. explorer_row_summary
 * is also checked on its own for its rounding.
 */
#include "games/reference_db.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "chess/pgn.h"
#include "chess/san.h"
#include "support/app_fixtures.h"

namespace velmora {
namespace {

// A game of the collection; `moves` in SAN from the start position.
PgnGame game(const char* white, const char* result, std::string moves, const char* black = "B",
             const char* date = "2020") {
    // Anything other than exactly one parsed game fails the test; an empty result falls back to a
    // default game so the headers can still be set.
    auto parsed = parse_pgn_games(moves);
    EXPECT_EQ(parsed.size(), 1u) << moves;
    PgnGame g = parsed.empty() ? PgnGame{} : parsed[0];
    g.white = white;
    g.black = black;
    g.result = result;
    g.date = date;
    return g;
}

// The state after `moves` from the start, with the collection loaded.
App looked_up(std::vector<PgnGame> games, std::initializer_list<const char*> moves = {}) {
    // Each resulting board is appended to position_history, as a played game would leave it; the
    // first SAN that does not parse fails the test and stops, keeping the earlier moves.
    App app;
    app.pgn_db_games = std::move(games);
    for (const char* san : moves) {
        const auto move = chess::parse_san(app.game.board, san);
        EXPECT_TRUE(move) << san;
        if (!move) break;
        app.game.board.make_move(*move);
        app.game.position_history.edit().push_back(app.game.board);
    }
    pgn_db_explorer(app);
    return app;
}

// Square index is file plus 8 times rank, both from zero: "e2e4" gives 4 + 8·1 = 12 and 4 + 8·3 =
// 28.
SquarePair arrow(const char* uci) {
    return {(uci[0] - 'a') + 8 * (uci[1] - '1'), (uci[2] - 'a') + 8 * (uci[3] - '1')};
}

TEST(ReferenceDb, SmallCollectionRowsTextsListAndArrows) {
    const App app = looked_up({
        game("Ann", "1-0", "1. e4 e5 2. Nf3"),
        game("Bob", "0-1", "1. d4 d5"),
        game("Cid", "1/2-1/2", "1. e4 c5"),
        game("Dee", "1-0", "1. e4 e6"),
        game("Eli", "*", "1. c4"),
        game("Fay", "0-1", "1. d4 Nf6"),
    });
    // e4 came in two 1-0 games and one draw, so W is 2/3 → 67% and D 1/3 → 33%; the "*" game
    // behind c4 counts toward the total but toward no share.
    EXPECT_EQ(app.explorer_rows, (std::vector<ExplorerRow>{{"e4", 3, "W:67% D:33% L:0%"},
                                                           {"d4", 2, "W:0% D:0% L:100%"},
                                                           {"c4", 1, "W:0% D:0% L:0%"}}));
    EXPECT_EQ(app.explorer_best_move, "e4");
    EXPECT_EQ(app.explorer_summary, "e4 (3), d4 (2), c4 (1)");
    EXPECT_EQ(app.explorer_arrows, (std::vector<SquarePair>{arrow("e2e4"), arrow("d2d4"), arrow("c2c4")}));
    ASSERT_EQ(app.explorer_game_list.size(), 6u);
    EXPECT_EQ(app.explorer_game_list[0], (ExplorerGameEntry{"Ann vs B (1-0) [2020]", 0, false}));
    EXPECT_EQ(app.explorer_game_list[5], (ExplorerGameEntry{"Fay vs B (0-1) [2020]", 5, false}));
}

TEST(ReferenceDb, AfterAMoveOnlyGamesThatReachedThePositionCount) {
    const App app = looked_up(
        {
            game("Ann", "1-0", "1. e4 e5 2. Nf3"), game("Bob", "0-1", "1. d4 d5"),
            game("Cid", "1/2-1/2", "1. e4 c5"), game("Dee", "1-0", "1. e4"),  // ends in the position: nothing
        },
        {"e4"});
    // Bob's 1. d4 never reaches the position, so only Ann and Cid remain in the list, Cid keeping
    // index 2.
    EXPECT_EQ(app.explorer_rows,
              (std::vector<ExplorerRow>{{"e5", 1, "W:100% D:0% L:0%"}, {"c5", 1, "W:0% D:100% L:0%"}}));
    ASSERT_EQ(app.explorer_game_list.size(), 2u);
    EXPECT_EQ(app.explorer_game_list[1].game_index, 2u);
    EXPECT_EQ(app.explorer_arrows, (std::vector<SquarePair>{arrow("e7e5"), arrow("c7c5")}));
}

TEST(ReferenceDb, RepeatedPositionCountsOnceWithTheFirstContinuation) {
    // After 3. Nf3 the board equals the one after 1. Nf3, so only the first occurrence's
    // continuation Nf6 counts, not d5.
    const App app = looked_up({game("Ann", "1-0", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 d5")}, {"Nf3"});
    EXPECT_EQ(app.explorer_rows, (std::vector<ExplorerRow>{{"Nf6", 1, "W:100% D:0% L:0%"}}));
}

TEST(ReferenceDb, NothingFoundLeavesTheFieldsAlone) {
    App app;
    app.explorer_best_move = "kept";
    app.explorer_summary = "kept";
    pgn_db_explorer(app);  // no games
    EXPECT_EQ(app.explorer_best_move, "kept");

    // The game opens 1. e4 while the board shows 1. d4, so nothing matches and the earlier texts
    // must survive.
    app.pgn_db_games = {game("Ann", "1-0", "1. e4")};
    app.game.board.make_move(*chess::parse_san(app.game.board, "d4"));
    app.game.position_history.edit().push_back(app.game.board);
    pgn_db_explorer(app);
    EXPECT_EQ(app.explorer_best_move, "kept");
    EXPECT_EQ(app.explorer_summary, "kept");
    EXPECT_TRUE(app.explorer_rows.empty());
    EXPECT_TRUE(app.explorer_game_list.empty());
}

TEST(ReferenceDb, SharesRoundHalfToEven) {
    struct Case {
        PgnMoveStats stats;
        const char* summary;
    };
    // Halfway shares go to the even neighbour, so 12.5 and 62.5 round down while 37.5 rounds up;
    // the eight-game case shows the third value reported as L and the fourth as D.
    const Case cases[] = {
        {{3, 1, 1, 1}, "W:33% D:33% L:33%"}, {{8, 1, 3, 4}, "W:12% D:50% L:38%"},  // 12.5 and 37.5
        {{8, 5, 0, 0}, "W:62% D:0% L:0%"},                                         // 62.5
        {{2, 1, 0, 0}, "W:50% D:0% L:0%"},   {{200, 1, 0, 0}, "W:0% D:0% L:0%"},   // 0.5
        {{40, 1, 0, 0}, "W:2% D:0% L:0%"},                                         // 2.5
        {{7, 7, 0, 0}, "W:100% D:0% L:0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(explorer_row_summary(c.stats), c.summary);
    }
}

TEST(ReferenceDb, ResultsAreReadByWhatTheyContain) {
    // "1-0" counts as a win, "1/2" a draw, "0-1 (time)" a loss, while "" and "*" count only toward
    // the total: 1/5 = 20% for each share.
    const App app = looked_up({game("A", "1-0", "1. e4"), game("B", "", "1. e4"), game("C", "*", "1. e4"),
                               game("D", "1/2", "1. e4"), game("E", "0-1 (time)", "1. e4")});
    EXPECT_EQ(app.explorer_rows, (std::vector<ExplorerRow>{{"e4", 5, "W:20% D:20% L:20%"}}));
}

TEST(ReferenceDb, ListHoldsThirtyDistinctLines) {
    std::vector<PgnGame> games;
    for (int i = 0; i < 35; ++i) games.push_back(game(fmt::format("P{}", i).c_str(), "1-0", "1. e4"));
    // The inserted game becomes index 1 and its line repeats game 0's, so the list skips it,
    // continuing with P1 at index 2 and stopping at 30 entries.
    games.insert(games.begin() + 1, game("P0", "1-0", "1. d4"));  // same line text as game 0
    const App app = looked_up(games);
    ASSERT_EQ(app.explorer_rows.size(), 2u);
    EXPECT_EQ(app.explorer_rows[0].games, 35u);
    ASSERT_EQ(app.explorer_game_list.size(), 30u);
    EXPECT_EQ(app.explorer_game_list[0].game_index, 0u);
    EXPECT_EQ(app.explorer_game_list[1].line, "P1 vs B (1-0) [2020]");
    EXPECT_EQ(app.explorer_game_list[1].game_index, 2u);
    EXPECT_EQ(app.explorer_game_list[29].line, "P29 vs B (1-0) [2020]");
}

TEST(ReferenceDb, EqualCountsKeepFirstSeenOrder) {
    const App app =
        looked_up({game("A", "1-0", "1. c4"), game("B", "1-0", "1. d4"), game("C", "1-0", "1. d4"),
                   game("D", "1-0", "1. b3"), game("E", "1-0", "1. c4")});
    std::vector<std::string> order;
    for (const auto& row : app.explorer_rows) order.push_back(row.move_text);
    EXPECT_EQ(order, (std::vector<std::string>{"c4", "d4", "b3"}));
}

TEST(ReferenceDb, OneArrowPerMoveAndNoneForIllegalText) {
    // One history entry compares no keys: a set-up board still counts every first move.
    App app;
    // With only kings and a g1 knight, e4 has no pawn to move and yields no arrow, while Nf3 and
    // Ngf3 give separate rows but share at most the one g1f3 arrow.
    app.pgn_db_games = {game("A", "1-0", "1. Nf3"), game("B", "1-0", "1. Ngf3"), game("C", "1-0", "1. e4")};
    app.game.board = test::position("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    app.game.position_history = {app.game.board};
    pgn_db_explorer(app);
    EXPECT_EQ(app.explorer_rows.size(), 3u);
    EXPECT_EQ(app.explorer_arrows, (std::vector<SquarePair>{arrow("g1f3")}));
}

}  // namespace
}  // namespace velmora
