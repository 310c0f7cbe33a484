/*
 * Tests the polyglot hashing of positions and the engine's own position key. Fixed key values are
 * compared after move sequences from the start position, the en-passant part of the key is checked
 * to depend on whether a capture is legal, and the incremental polyglot_play is checked against a
 * full recomputation over two plies of several trees. A last test shows that position_key ignores
 * the move clocks but not castling rights.
 */
#include <gtest/gtest.h>

#include "chess/polyglot.h"
#include "test_positions.h"

namespace velmora::chess {
namespace {

using test::after;
using test::position;

// The check values published with the format.
TEST(PolyglotKey, MatchesPublishedValues) {
    struct Case {
        std::initializer_list<std::string_view> moves;
        std::uint64_t key;
    };
    // Each row plays its moves from the start position and expects polyglot_key to equal the
    // stored value exactly; the first row, with no moves, checks the start position itself.
    const Case cases[] = {
        {{}, 0x463B96181691FC9CULL},
        {{"e2e4"}, 0x823C9B50FD114196ULL},
        {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ULL},
        {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ULL},
    };
    for (const Case& c : cases) {
        Position pos = after(Position::startpos(), c.moves);
        EXPECT_EQ(polyglot_key(pos), c.key) << pos.to_fen();
    }
}

// The en-passant file counts only for a capture that is legal, not for a pawn that merely stands beside.
TEST(PolyglotKey, EnPassantFileOnlyForALegalCapture) {
    struct Case {
        const char* name;
        const char* fen;
        bool counts;
    };
    // Every FEN here has Black to move and d3 as the en-passant square; only whether the capture
    // is legal changes from row to row.
    const Case cases[] = {
        {"capture possible", "4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1", true},
        {"no pawn beside", "4k3/8/8/8/3P4/8/8/4K3 b - d3 0 1", false},
        {"capture would open the rank to a rook", "8/8/8/8/k1pP3R/8/8/4K3 b - d3 0 1", false},
        {"pinned pawn leaving its pin line", "8/5k2/8/8/2pP4/8/B7/4K3 b - d3 0 1", false},
        {"pinned pawn staying on its pin line", "8/8/8/1k6/2pP4/8/8/4KB2 b - d3 0 1", true},
        {"capture leaves a rook check standing", "4k3/8/8/8/2pP4/8/8/4R1K1 b - d3 0 1", false},
        {"capture removes the checking pawn", "8/8/8/4k3/2pP4/8/8/4K3 b - d3 0 1", true},
        {"capture leaves a knight check standing", "4k3/8/3N4/8/2pP4/8/8/4K3 b - d3 0 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position pos = position(c.fen);
        std::string without = c.fen;
        // Replacing " d3 " with " - " gives the same position without an en-passant square; every
        // FEN in the table must contain " d3 " for find to succeed.
        without.replace(without.find(" d3 "), 4, " - ");
        EXPECT_EQ(pos.can_capture_en_passant(), c.counts);
        // counts true means the two keys must differ, false that they must be equal.
        EXPECT_EQ(polyglot_key(pos) != polyglot_key(position(without)), c.counts);
    }
}

// The key worked out from the previous one agrees with the key computed anew, over positions with
// castling, en passant, promotions and captures.
TEST(PolyglotKey, KeyAfterAMoveMatchesTheFullKey) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const Position root = position(fen);
        // polyglot_play gets a copy of root and root's key; it must both move the copy so it
        // equals root.play(a) and return the key of the new position.
        for (Move a : root.legal_moves()) {
            Position one = root;
            const std::uint64_t key_one = polyglot_play(one, a, polyglot_key(root));
            ASSERT_EQ(key_one, polyglot_key(one)) << to_uci(a);
            ASSERT_EQ(one, root.play(a)) << to_uci(a);
            for (Move b : one.legal_moves()) {
                Position two = one;
                // The second ply starts from the incremental key of the first, so the updates are
                // chained as a game would use them.
                const std::uint64_t key_two = polyglot_play(two, b, key_one);
                ASSERT_EQ(key_two, polyglot_key(two)) << to_uci(a) << " " << to_uci(b);
            }
        }
    }
}

TEST(PositionKey, SamePositionSameKeyWhateverTheClocks) {
    Position start = Position::startpos();
    // Four knight moves restore the start placement with a halfmove clock of 4 and move number 3,
    // so the FEN differs but the key must not; a single knight move must change it.
    Position back = after(start, {"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_NE(back.to_fen(), start.to_fen());
    EXPECT_EQ(position_key(back), position_key(start));
    EXPECT_NE(position_key(after(start, {"g1f3"})), position_key(start));
    // Same pieces, castling rights lost on the way.
    Position moved = after(start, {"e2e4", "e7e5", "e1e2", "e8e7", "e2e1", "e7e8"});
    EXPECT_NE(position_key(moved), position_key(after(start, {"e2e4", "e7e5"})));
}

}  // namespace
}  // namespace velmora::chess
