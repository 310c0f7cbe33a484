/*
 * Tests how a position classifies itself and finds the pieces giving check. One table maps
 * positions to GameStatus values, checks that is_checkmate() and is_stalemate() agree with
 * status(), and covers which material counts as insufficient. A second table gives the expected
 * checker bitboard, including a double check and a rook check along an empty rank.
 */
#include <gtest/gtest.h>

#include "test_positions.h"

namespace velmora::chess {
namespace {

using test::position;

TEST(GameStatus, MateStalemateAndDeadPositions) {
    struct Case {
        const char* name;
        const char* fen;
        GameStatus status;
    };
    // The material rows show the rule status() follows: a lone minor piece, or bishops that all
    // stand on one square colour (c1 and f8, or c1 and e1), count as insufficient, while bishops
    // on both colours, two knights, a knight with a bishop, any pawn or any rook do not.
    const Case cases[] = {
        {"start", Position::kStartFen.data(), GameStatus::Ongoing},
        {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
         GameStatus::Checkmate},
        {"back-rank mate", "R5k1/5ppp/8/8/8/8/8/4K3 b - - 1 1", GameStatus::Checkmate},
        {"double check mate", "4k3/4r3/8/8/1b6/8/5P2/3QKB2 w - - 0 1", GameStatus::Checkmate},
        {"check with an escape", "4k3/8/8/8/8/8/8/4K2r w - - 0 1", GameStatus::Ongoing},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", GameStatus::Stalemate},
        {"stalemate with pieces left", "k7/P7/K7/8/8/8/8/7R b - - 0 1", GameStatus::Stalemate},
        {"king against king", "8/8/4k3/8/8/3K4/8/8 w - - 0 1", GameStatus::InsufficientMaterial},
        {"king and bishop", "8/8/4k3/8/8/3K4/8/2B5 w - - 0 1", GameStatus::InsufficientMaterial},
        {"king and knight", "8/8/4k3/8/8/3K4/8/6n1 w - - 0 1", GameStatus::InsufficientMaterial},
        {"bishops on one colour", "5b2/8/4k3/8/8/3K4/8/2B5 w - - 0 1", GameStatus::InsufficientMaterial},
        {"two bishops on one colour", "8/8/4k3/8/8/3K4/8/2B1B3 b - - 0 1", GameStatus::InsufficientMaterial},
        {"bishops on both colours", "2b5/8/4k3/8/8/3K4/8/2B5 w - - 0 1", GameStatus::Ongoing},
        {"bishop pair", "8/8/4k3/8/8/3K4/8/2BB4 w - - 0 1", GameStatus::Ongoing},
        {"two knights", "8/8/4k3/8/8/3K4/8/1N4N1 w - - 0 1", GameStatus::Ongoing},
        {"knight against bishop", "8/8/4k3/8/8/3K4/8/1N3b2 w - - 0 1", GameStatus::Ongoing},
        {"one pawn", "8/8/4k3/8/8/3K4/7P/8 w - - 0 1", GameStatus::Ongoing},
        {"one rook", "8/8/4k3/8/8/3K4/8/7r w - - 0 1", GameStatus::Ongoing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position pos = position(c.fen);
        EXPECT_EQ(pos.status(), c.status) << c.fen;
        // The two queries are true only for their own status and false otherwise, including for
        // insufficient material.
        EXPECT_EQ(pos.is_checkmate(), c.status == GameStatus::Checkmate);
        EXPECT_EQ(pos.is_stalemate(), c.status == GameStatus::Stalemate);
    }
}

TEST(CheckDetection, FindsEveryChecker) {
    struct Case {
        const char* fen;
        Bitboard checkers;
    };
    // The last row's rook on a1 checks along the first rank through b1, c1 and d1; the pawn on e2
    // beside the king does not block it.
    const Case cases[] = {
        {Position::kStartFen.data(), 0},
        {"4k3/8/3N4/8/8/8/8/4K3 b - - 0 1", square_bb(Square::D6)},
        {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", square_bb(Square::D7)},
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", square_bb(Square::H1)},
        {"4k3/4r3/8/8/1b6/8/5P2/3QKB2 w - - 0 1", square_bb(Square::E7) | square_bb(Square::B4)},
        {"4k3/8/8/8/8/8/4P3/r3K3 w - - 0 1", square_bb(Square::A1)},
    };
    for (const Case& c : cases) {
        Position pos = position(c.fen);
        EXPECT_EQ(pos.checkers(), c.checkers) << c.fen;
        // in_check() must be true exactly when the checker set is non-empty.
        EXPECT_EQ(pos.in_check(), c.checkers != 0) << c.fen;
    }
}

}  // namespace
}  // namespace velmora::chess
