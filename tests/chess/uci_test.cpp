/*
 * Tests the UCI move text: writing a Move as two squares plus an optional lower-case promotion
 * letter, reading text into the legal move of a position, and the helpers uci_squares,
 * promotion_piece and castling_onto_rook that take text apart without a position. Reading returns
 * the move with the kind the position gives it, so castling and en passant come out right from
 * plain square pairs.
 */
#include <gtest/gtest.h>

#include "chess/uci.h"
#include "test_positions.h"

namespace velmora::chess {
namespace {

using test::position;

TEST(UciOut, WritesSquaresAndLowerCasePromotion) {
    struct Case {
        Move move;
        const char* text;
    };
    // Writing does not look at legality: the kind matters only for the promotion letter, a default
    // Move prints as 0000, and a Normal move with PieceType::None prints no letter.
    const Case cases[] = {
        {Move(Square::E2, Square::E4), "e2e4"},
        {Move(Square::A1, Square::H8), "a1h8"},
        {Move(Square::E1, Square::G1, MoveKind::Castling), "e1g1"},
        {Move(Square::E8, Square::C8, MoveKind::Castling), "e8c8"},
        {Move(Square::E5, Square::D6, MoveKind::EnPassant), "e5d6"},
        {Move(Square::E7, Square::E8, MoveKind::Promotion, PieceType::Queen), "e7e8q"},
        {Move(Square::E7, Square::D8, MoveKind::Promotion, PieceType::Rook), "e7d8r"},
        {Move(Square::B2, Square::B1, MoveKind::Promotion, PieceType::Bishop), "b2b1b"},
        {Move(Square::B2, Square::A1, MoveKind::Promotion, PieceType::Knight), "b2a1n"},
        {Move{}, "0000"},
        {Move(Square::G1, Square::F3, MoveKind::Normal, PieceType::None), "g1f3"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_uci(c.move), c.text);
}

TEST(UciIn, FindsTheLegalMove) {
    struct Case {
        const char* fen;
        const char* text;
        Move move;
    };
    const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* promote = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // An upper-case promotion letter (e7e8R) still reads, e1f1 stays a Normal king move, and e1g1
    // and e1c1 come back as Castling.
    const Case cases[] = {
        {Position::kStartFen.data(), "g1f3", Move(Square::G1, Square::F3)},
        {castle, "e1g1", Move(Square::E1, Square::G1, MoveKind::Castling)},
        {castle, "e1c1", Move(Square::E1, Square::C1, MoveKind::Castling)},
        {castle, "e1f1", Move(Square::E1, Square::F1)},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", Move(Square::E5, Square::D6, MoveKind::EnPassant)},
        {promote, "e7e8q", Move(Square::E7, Square::E8, MoveKind::Promotion, PieceType::Queen)},
        {promote, "e7d8n", Move(Square::E7, Square::D8, MoveKind::Promotion, PieceType::Knight)},
        {promote, "e7e8R", Move(Square::E7, Square::E8, MoveKind::Promotion, PieceType::Rook)},
    };
    for (const Case& c : cases) {
        std::optional<Move> m = parse_uci(position(c.fen), c.text);
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(*m, c.move) << c.text;
        // The kind is compared on its own too, so a move with the right squares but the wrong kind
        // still fails.
        EXPECT_EQ(m->kind(), c.move.kind());
    }
}

TEST(UciIn, RefusesMalformedAndIllegal) {
    const char* promote = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    struct Case {
        const char* fen;
        const char* text;
    };
    // Refused are trailing characters, off-board letters, the null text 0000, a promotion letter
    // on a move that is no promotion, a missing promotion letter, and promotion to king or pawn.
    const Case cases[] = {
        {Position::kStartFen.data(), ""},
        {Position::kStartFen.data(), "e2"},
        {Position::kStartFen.data(), "e2e5"},
        {Position::kStartFen.data(), "e7e5"},   // not White's pawn
        {Position::kStartFen.data(), "e2e4q"},  // not a promotion
        {Position::kStartFen.data(), "i2i4"},
        {Position::kStartFen.data(), "e2e4 "},
        {Position::kStartFen.data(), "0000"},
        {Position::kStartFen.data(), "e1g1"},  // castling blocked
        {promote, "e7e8"},                     // promotion letter missing
        {promote, "e7e8k"},
        {promote, "e7e8p"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_uci(position(c.fen), c.text), std::nullopt) << c.text;
}

TEST(UciSquares, ReadsTheFirstFourCharacters) {
    struct Case {
        const char* text;
        std::optional<UciSquares> squares;
    };
    // Only the first four characters are read, as lower-case file and rank pairs; what follows is
    // left to the caller, and a king move onto its rook is not reinterpreted.
    const Case cases[] = {
        {"e2e4", UciSquares{Square::E2, Square::E4}},
        {"a1h8", UciSquares{Square::A1, Square::H8}},
        {"e7e8q", UciSquares{Square::E7, Square::E8}},
        {"e7e8x and more", UciSquares{Square::E7, Square::E8}},  // what follows is the caller's
        {"e1h1", UciSquares{Square::E1, Square::H1}},            // no position, no castling
        {"", std::nullopt},
        {"e2e", std::nullopt},
        {"e2e9", std::nullopt},
        {"i2e4", std::nullopt},
        {"E2E4", std::nullopt},
        {"0000", std::nullopt},
        {" e2e4", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(uci_squares(c.text), c.squares) << c.text;
}

TEST(UciSquares, PromotionLettersAreLowerCase) {
    struct Case {
        char letter;
        std::optional<PieceType> piece;
    };
    const Case cases[] = {
        {'n', PieceType::Knight}, {'b', PieceType::Bishop}, {'r', PieceType::Rook},
        {'q', PieceType::Queen},  {'k', std::nullopt},      {'p', std::nullopt},
        {'Q', std::nullopt},      {' ', std::nullopt},      {'\0', std::nullopt},
    };
    // Only lower-case n, b, r and q give a piece; upper case, king, pawn, space and the zero
    // character give nullopt.
    for (const Case& c : cases) EXPECT_EQ(promotion_piece(c.letter), c.piece) << int(c.letter);
}

TEST(UciSquares, KingOntoItsRookIsCastling) {
    struct Case {
        Square king, rook;
        std::optional<Square> target;
    };
    // A king on e1 or e8 moving onto the h or a rook of its own rank maps to g or c of that rank;
    // a target already on g1, a rook on the other rank or a king on d1 gives nullopt.
    const Case cases[] = {
        {Square::E1, Square::H1, Square::G1},   {Square::E1, Square::A1, Square::C1},
        {Square::E8, Square::H8, Square::G8},   {Square::E8, Square::A8, Square::C8},
        {Square::E1, Square::G1, std::nullopt},  // already the king's move
        {Square::E1, Square::H8, std::nullopt}, {Square::E8, Square::H1, std::nullopt},
        {Square::D1, Square::A1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(square_name(c.king) + square_name(c.rook));
        EXPECT_EQ(castling_onto_rook(c.king, c.rook), c.target);
    }
}

}  // namespace
}  // namespace velmora::chess
