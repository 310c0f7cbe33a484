/*
 * Checks the move generator against known node counts of whole game trees, then checks that the
 * position's ways of listing, counting, testing and playing moves agree with its full legal move
 * list. Each perft row runs as its own parameterised test named from its label, and the same rows
 * also seed the tree walks of the agreement tests. The helpers position() and after() turn FEN
 * text and UCI moves into positions and record a test failure when either is refused. play() must
 * leave its source position unchanged, while make_move() changes the position in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "chess/perft.h"
#include "chess/position.h"
#include "test_positions.h"

namespace velmora::chess {
namespace {

using test::after;
using test::position;

// One perft row: a label used for test names and failure output, the FEN to start from, the number
// of plies to expand, and the leaf count expected at that depth.
struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

// Published perft tables, plus positions that catch en-passant, castling and promotion faults.
// Depths are kept to what a sanitizer build runs in about a second.
const PerftCase kPerftCases[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"position 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"position 4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"position 4 mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"position 5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"position 6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {"en passant would expose the king on the rank", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
    {"en passant onto a diagonal pin", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
    {"en passant gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"short castling gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
    {"castling rights lost by captures", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"castling blocked by checks", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
    {"under-promotion", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"stalemate and checkmate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    {"double check", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter, so failure
// output shows the row's label instead of a byte dump of the struct.
void PrintTo(const PerftCase& c, std::ostream* out) {
    *out << c.name;
}

// Empty fixture; TestWithParam supplies GetParam(), which yields the PerftCase of each
// instantiated test.
class PublishedPerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PublishedPerft, MatchesCount) {
    const PerftCase& c = GetParam();
    // The FEN is streamed into the failure message so a mismatch shows which tree went wrong.
    EXPECT_EQ(perft(position(c.fen), c.depth), c.nodes) << c.fen;
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// of the label becomes an underscore: "en passant gives check" becomes "en_passant_gives_check".
std::string case_name(const ::testing::TestParamInfo<PerftCase>& info) {
    std::string name;
    // The cast to unsigned char keeps isalnum defined for every char value; a negative char passed
    // directly would be undefined behaviour.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Registers one MatchesCount test per row of kPerftCases, each named by case_name.
INSTANTIATE_TEST_SUITE_P(Perft, PublishedPerft, ::testing::ValuesIn(kPerftCases), case_name);

// Edge depths the table leaves out: depth 0 counts the root alone as 1, depth 1 counts the 20
// opening moves, and perft_divide at depth 3 must split the 8902 leaves over exactly those 20
// first moves.
TEST(Perft, DepthOneAndZero) {
    EXPECT_EQ(perft(Position::startpos(), 0), 1u);
    EXPECT_EQ(perft(Position::startpos(), 1), 20u);
    auto divide = perft_divide(Position::startpos(), 3);
    ASSERT_EQ(divide.size(), 20u);
    std::uint64_t total = 0;
    // The per-move counts of divide must add up to the plain perft total at the same depth.
    for (auto [m, nodes] : divide) total += nodes;
    EXPECT_EQ(total, 8902u);
}

// The counting generator (perft's leaves) and the list generator must agree everywhere.
void expect_count_matches_list(const Position& pos, int depth) {
    // Every position visited, including the leaves at depth 0, must have a generated list as long
    // as count_legal_moves() says. An ASSERT failure returns only from the current call, so
    // sibling branches still run.
    MoveList moves = pos.legal_moves();
    ASSERT_EQ(moves.size(), pos.count_legal_moves()) << pos.to_fen();
    if (depth == 0) return;
    // play() returns a new position, so pos stays as it is for the next move of the loop.
    for (Move m : moves) expect_count_matches_list(pos.play(m), depth - 1);
}

TEST(LegalMoves, CountAgreesWithList) {
    // Depth 2 covers each table position, its children and its grandchildren.
    for (const PerftCase& c : kPerftCases) expect_count_matches_list(position(c.fen), 2);
}

// Every position of the perft positions' trees to depth 2.
template <class F>
void walk(const Position& pos, int depth, F&& check) {
    // check runs on the root before the descent, so at depth 2 it sees the root, each child and
    // each grandchild; check is passed on down the recursion as an lvalue.
    check(pos);
    if (depth == 0) return;
    for (Move m : pos.legal_moves()) walk(pos.play(m), depth - 1, check);
}

// The targeted generator SAN reading uses, and the en-passant test of the position key, against the
// full move list.
TEST(LegalMoves, TargetedListsFollowTheFullList) {
    for (const PerftCase& c : kPerftCases) {
        SCOPED_TRACE(c.name);
        // An ASSERT failure inside this lambda returns from the lambda only, so the walk moves on
        // to the next position.
        walk(position(c.fen), 2, [](const Position& pos) {
            const MoveList all = pos.legal_moves();
            bool en_passant = false;
            // Reduces the full list to one flag, whether any move is an en-passant capture, which
            // can_capture_en_passant() must report exactly.
            for (Move m : all) en_passant |= m.kind() == MoveKind::EnPassant;
            ASSERT_EQ(pos.can_capture_en_passant(), en_passant) << pos.to_fen();
            // All 6 piece types and all 64 target squares are tried, so empty results are compared
            // too: where no piece of that type can move to that square, both lists must be empty.
            for (int pt = 0; pt < 6; ++pt) {
                for (int sq = 0; sq < 64; ++sq) {
                    std::vector<Move> expected, got;
                    // Castling is left out of the expected list, so legal_moves_to is held to
                    // exclude it; the rest are filtered by target square and by the type of the
                    // piece on the origin square.
                    for (Move m : all)
                        if (m.to() == Square(sq) && m.kind() != MoveKind::Castling &&
                            type_of(pos.piece_at(m.from())) == PieceType(pt))
                            expected.push_back(m);
                    for (Move m : pos.legal_moves_to(PieceType(pt), Square(sq))) got.push_back(m);
                    // Both lists are sorted by UCI text so generation order does not matter;
                    // promotions to one square differ in their last letter and still sort apart.
                    std::sort(expected.begin(), expected.end(),
                              [](Move a, Move b) { return to_uci(a) < to_uci(b); });
                    std::sort(got.begin(), got.end(), [](Move a, Move b) { return to_uci(a) < to_uci(b); });
                    ASSERT_EQ(got, expected) << pos.to_fen() << " piece " << pt << " to " << sq;
                }
            }
        });
    }
}

// Every generated move must pass is_legal, and three moves outside the list must fail it: a king
// move onto its own piece, an en-passant capture when the FEN gives no en-passant square, and a
// default Move.
TEST(LegalMoves, IsLegalFollowsTheList) {
    Position pos = position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (Move m : pos.legal_moves()) EXPECT_TRUE(pos.is_legal(m)) << to_uci(m);
    EXPECT_FALSE(pos.is_legal(Move(Square::E1, Square::E2)));                       // own piece there
    EXPECT_FALSE(pos.is_legal(Move(Square::D5, Square::E6, MoveKind::EnPassant)));  // no double step
    EXPECT_FALSE(pos.is_legal(Move{}));
}

// play() leaves the position it starts from alone; make_move() moves every piece a move touches.
TEST(MakeMove, UpdatesBoardRightsAndClocks) {
    struct Case {
        const char* fen;
        std::initializer_list<std::string_view> moves;
        const char* expected;
    };
    // Each row plays its UCI moves and compares the whole resulting FEN. In the fourth row h1h2
    // removes K and a8a7 removes q, leaving Qk, while the halfmove clock goes 0 to 2 and the move
    // number becomes 2 after Black's reply. In the last row e2e4 resets the clock from 7 to 0 and
    // writes e3 even though no black pawn can take.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"e1g1"}, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 6 10"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 10", {"e8c8"}, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 6 11"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"a1a8"}, "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"h1h2", "a8a7"}, "4k2r/r7/8/8/8/8/7R/R3K3 w Qk - 2 2"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1e2"}, "r3k2r/8/8/8/8/8/4K3/R6R b kq - 1 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {"e5d6"}, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", {"e4d3"}, "4k3/8/8/8/8/3p4/8/4K3 w - - 0 2"},
        {"3nk3/4P3/8/8/8/8/8/4K3 w - - 9 30", {"e7d8n"}, "3Nk3/8/8/8/8/8/8/4K3 b - - 0 30"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", {"b2a1q"}, "4k3/8/8/8/8/8/8/q3K3 w - - 0 2"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 7 1", {"e2e4"}, "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Position before = position(c.fen);
        const Position pos = after(before, c.moves);
        EXPECT_EQ(pos.to_fen(), c.expected);
        // after() takes its position by value, so before must still print the same FEN as a
        // freshly read copy.
        EXPECT_EQ(before.to_fen(), position(c.fen).to_fen());
    }
}

}  // namespace
}  // namespace velmora::chess
