/*
 * Tests reading and writing FEN for Position: exact round trips, defaults for omitted counters,
 * rejection messages, counters held at their maximum, the en-passant field after double steps,
 * field accessors and square names.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "chess/position.h"
#include "test_positions.h"

namespace velmora::chess {
namespace {

using test::after;
using test::position;

// Reads n + 1 whitespace-separated tokens and returns the last one, so n is zero-based; field 3 is
// the en-passant square.
std::string field(const std::string& fen, int n) {
    std::istringstream in(fen);
    std::string f;
    for (int i = 0; i <= n; ++i) in >> f;
    return f;
}

TEST(Fen, RoundTripsUnchanged) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 12 40",
        "8/8/8/8/8/8/8/K6k w - - 99 65535",
    };
    // Output must match the input character for character, including the largest fullmove number,
    // 65535.
    for (const char* fen : fens) EXPECT_EQ(position(fen).to_fen(), fen);
}

TEST(Fen, FillsInWhatMayBeLeftOut) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/K6k w - -", "8/8/8/8/8/8/8/K6k w - - 0 1"},
        {"8/8/8/8/8/8/8/K6k b - - 7", "8/8/8/8/8/8/8/K6k b - - 7 1"},
        {"  8/8/8/8/8/8/8/K6k\tw  -  - 3 9\n", "8/8/8/8/8/8/8/K6k w - - 3 9"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"8/8/8/8/8/8/8/K6k w - - 0 0", "8/8/8/8/8/8/8/K6k w - - 0 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(position(c.in).to_fen(), c.out) << c.in;
}

TEST(Fen, RejectsWithReason) {
    struct Case {
        const char* fen;
        const char* reason;
    };
    const Case cases[] = {
        {"", "at least 4 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "at least 4 fields"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 extra", "at most 6 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 has more than 8 squares"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unknown piece letter '9'"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 does not have 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "rank 1 does not have 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/4X3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unknown piece letter 'X'"},
        {"8/8/8/8/8/8/8/K6k x - - 0 1", "'w' or 'b'"},
        {"8/8/8/8/8/8/8/K6k W - - 0 1", "'w' or 'b'"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1", "castling field"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "castling field"},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "castling right K needs the white king on e1 and a rook on h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", nullptr},
        {"r3k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "castling right k"},
        {"r3k2r/8/8/8/8/8/8/R2K3R w Q - 0 1", "castling right Q"},
        {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "en-passant field"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "rank 6 when White is to move"},
        {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "no pawn that just moved two squares"},
        {"4k3/4p3/8/4p3/8/8/8/4K3 w - e6 0 1", "no pawn that just moved two squares"},
        {"8/8/8/8/8/8/8/K6k w - - -1 1", "halfmove clock"},
        {"8/8/8/8/8/8/8/K6k w - - x 1", "halfmove clock"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1.5", "fullmove number"},
        {"8/8/8/8/8/8/8/K6k w - - 0 70000", "fullmove number"},
        {"8/8/8/8/8/8/8/7k w - - 0 1", "White must have exactly one king, not 0"},
        {"8/8/8/8/8/8/8/K5kk w - - 0 1", "Black must have exactly one king, not 2"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "first or last rank (a8)"},
        {"4k3/8/8/8/8/8/8/3pK3 w - - 0 1", "first or last rank (d1)"},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "the side not to move (Black) is in check"},
        {"8/8/8/8/8/8/8/Kk6 b - - 0 1", "the side not to move (White) is in check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        FenResult result = Position::from_fen(c.fen);
        // A null reason marks a FEN that must parse, here the full castling setup next to the
        // rejected ones.
        if (!c.reason) {
            EXPECT_TRUE(result) << result.error;
            continue;
        }
        EXPECT_FALSE(result);
        // The reason only has to appear somewhere in the message, so messages may add detail.
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

// The en-passant field names the square behind every double step, capturable or not, and nothing else.
TEST(Fen, CountersStopAtTheHighestTheFieldsHold) {
    // Wrapped to 0, the fullmove number would read back as 1: another position.
    const Position pos = after("8/8/8/8/8/8/8/K6k b - - 65535 65535", {"h1g1"});
    EXPECT_EQ(pos.to_fen(), "8/8/8/8/8/8/8/K5k1 w - - 65535 65535");
    EXPECT_EQ(position(pos.to_fen()), pos);
    // From 99, two moves give 101: the halfmove clock is not capped at 100. The fullmove number
    // stays at 65535 after Black's move.
    EXPECT_EQ(after("8/8/8/8/8/8/8/K6k w - - 99 65535", {"a1b1", "h1g1"}).to_fen(),
              "8/8/8/8/8/8/8/1K4k1 w - - 101 65535");
}

TEST(Fen, WritesEnPassantSquareAfterEveryDoubleStep) {
    struct Case {
        std::initializer_list<std::string_view> moves;
        const char* field;
    };
    const Case cases[] = {
        {{"e2e4"}, "e3"},
        {{"a2a4"}, "a3"},
        {{"e2e4", "c7c5"}, "c6"},
        {{"e2e4", "h7h5"}, "h6"},
        {{"e2e3"}, "-"},
        {{"e2e4", "c7c5", "g1f3"}, "-"},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, "f6"},
    };
    for (const Case& c : cases) {
        std::string fen = after(Position::startpos(), c.moves).to_fen();
        SCOPED_TRACE(fen);
        EXPECT_EQ(field(fen, 3), c.field);
        // Reparsing shows the parser accepts every en-passant square the writer produces.
        EXPECT_EQ(position(fen).to_fen(), fen);
    }
}

TEST(Fen, AccessorsReadTheFields) {
    Position pos = position("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 3 17");
    EXPECT_EQ(pos.piece_at(Square::E5), Piece::WhitePawn);
    EXPECT_EQ(pos.piece_at(Square::D5), Piece::BlackPawn);
    EXPECT_EQ(pos.piece_at(Square::H8), Piece::BlackRook);
    EXPECT_EQ(pos.piece_at(Square::E4), Piece::None);
    EXPECT_EQ(pos.side_to_move(), Color::White);
    EXPECT_EQ(pos.castling_rights(), Castling::WhiteShort | Castling::BlackLong);
    EXPECT_EQ(pos.en_passant_square(), Square::D6);
    EXPECT_EQ(pos.halfmove_clock(), 3);
    EXPECT_EQ(pos.fullmove_number(), 17);
    EXPECT_EQ(pos.king_square(Color::Black), Square::E8);
    EXPECT_EQ(Position::startpos().to_fen(), Position::kStartFen);
}

TEST(SquareNames, BothWays) {
    EXPECT_EQ(square_name(Square::A1), "a1");
    EXPECT_EQ(square_name(Square::H8), "h8");
    EXPECT_EQ(square_name(Square::E4), "e4");
    EXPECT_EQ(square_name(Square::None), "-");
    EXPECT_EQ(parse_square("c7"), Square::C7);
    // d2 is file 3 plus rank offset 8, giving 11.
    EXPECT_EQ(index(*parse_square("d2")), 11);
    // These cover an empty name, a file past h, ranks 0 and 9, an upper-case file and an extra
    // character.
    for (const char* bad : {"", "i1", "a0", "a9", "A1", "e44"})
        EXPECT_EQ(parse_square(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace velmora::chess
