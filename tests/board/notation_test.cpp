/*
 * Checks the move-text helpers in the notation module. One turns a board click plus a promotion
 * selector into a UCI string, and another reads the promotion piece back from UCI. A third writes
 * a UCI move as algebraic text in a chosen language, with capture, check, mate, castling,
 * en-passant and disambiguation marks. The last two give localized promotion letters and repair
 * the en-passant field of a FEN. Each test is a table of inputs with exact expected strings, and
 * position parses the FENs the cases use.
 */
#include "board/notation.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace velmora {
namespace {

// Parses a FEN and reports the FEN as a test failure when it does not parse.
chess::Position position(const char* fen) {
    auto result = chess::Position::from_fen(fen);
    EXPECT_TRUE(result) << fen;
    return *result.position;
}

// Squares count from a1 = 0 along each rank, as the cases show: 52 is e7, 60 is e8, 11 is d2, 3 is
// d1, 6 is g1 and 21 is f3.
TEST(MoveToUci, AddsThePromotionLetterOnlyForPawnsReachingTheLastRank) {
    struct Case {
        const char* fen;
        int selector, from, to;
        const char* expected;
    };
    // Selectors 0 to 3 pick queen, knight, bishop and rook, and 7 gives a queen. A knight reaching
    // e8 or an ordinary move gets no letter, whatever the selector.
    const Case cases[] = {
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, 52, 60, "e7e8q"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 1, 52, 60, "e7e8n"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 2, 52, 60, "e7e8b"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 3, 52, 60, "e7e8r"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 7, 52, 60, "e7e8q"},
        {"7k/4N3/8/8/8/8/8/4K3 w - - 0 1", 0, 52, 60, "e7e8"},
        {"4k3/8/8/8/8/8/3p4/7K b - - 0 1", 1, 11, 3, "d2d1n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 6, 21, "g1f3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(move_to_uci(position(c.fen), c.selector, c.from, c.to), c.expected);
    }
}

TEST(UciPromotionRole, ReadsTheFifthCharacter) {
    // A four-character move has no promotion. The fifth character names the piece, and in the last
    // case x reads as a queen.
    EXPECT_EQ(uci_promotion_role("e7e8"), std::nullopt);
    EXPECT_EQ(uci_promotion_role("e7e8n"), chess::PieceType::Knight);
    EXPECT_EQ(uci_promotion_role("e7e8b"), chess::PieceType::Bishop);
    EXPECT_EQ(uci_promotion_role("e7e8r"), chess::PieceType::Rook);
    EXPECT_EQ(uci_promotion_role("e7e8q"), chess::PieceType::Queen);
    EXPECT_EQ(uci_promotion_role("e7e8x"), chess::PieceType::Queen);
}

class MoveText : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
};

TEST_F(MoveText, WritesMovesInTheChosenLanguage) {
    struct Case {
        const char* fen;
        const char* uci;
        const char* english;
        const char* french;
    };
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // English and French differ only in piece letters: N and C for the knight, R and T for the
    // rook, Q and D for the queen. Captures, checks, castling and e.p. are written the same in
    // both.
    const Case cases[] = {
        {start, "g1f3", "Nf3", "Cf3"},
        {start, "e2e4", "e4", "e4"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6 e.p.", "exd6 e.p."},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1", "Tad1"},
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "e7e8q", "e8=Q#", "e8=D#"},
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "e7e8n", "e8=N", "e8=C"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+", "exd8=D+"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "0-0", "0-0"},
        // Castling never carries a mark, even when the rook gives check.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "0-0", "0-0"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "0-0-0", "0-0-0"},
        // A pawn push that gives check.
        {"4k3/8/5P2/8/8/8/8/4K3 w - - 0 1", "f6f7", "f7+", "f7+"},
        // A rook on e1 moving to g1 is a rook move, not castling.
        {"3k4/8/8/8/8/8/8/4R2K w - - 0 1", "e1g1", "Rg1", "Tg1"},
        // A king on e1 moving to g1 reads as castling even without a rook.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1g1", "0-0", "0-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.uci);
        chess::Position board = position(c.fen);
        EXPECT_EQ(uci_move_text(board, c.uci, Language::English), c.english);
        EXPECT_EQ(uci_move_text(board, c.uci, Language::French), c.french);
    }
}

TEST_F(MoveText, DisambiguatesByFileThenRankThenSquare) {
    struct Case {
        const char* fen;
        const char* uci;
        const char* expected;
    };
    // The file is added first. If the file is shared, the rank is added instead. The full square
    // is added only when neither one alone picks out the piece.
    const Case cases[] = {
        // Two rooks on one rank: the file tells them apart.
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "h1f1", "Rhf1"},
        // Two rooks on one file: the rank does.
        {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", "R1a4"},
        // Knights on b1, b3 and f3 all reach d2.
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "b1d2", "N1d2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "b3d2", "Nb3d2"},
        // Knights on b1, b3 and f1: neither b nor 1 alone names the b1 knight.
        {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "b1d2", "Nb1d2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(uci_move_text(position(c.fen), c.uci, Language::English), c.expected);
    }
}

TEST_F(MoveText, GivesNoneForWhatIsNotAMove) {
    chess::Position board = chess::Position::startpos();
    // Each string fails on its own ground: it is empty, too short, names a square off the board,
    // has a non-digit rank, or (e4e5 from the start) has no piece on e4.
    for (const char* uci : {"", "e2e", "z9e4", "e2x4", "e4e5"}) {
        SCOPED_TRACE(uci);
        EXPECT_EQ(uci_move_text(board, uci, Language::English), std::nullopt);
    }
}

TEST_F(MoveText, PromotionWordsComeFromTheBundle) {
    // The letter follows the language, so the Spanish knight is C and the Dutch bishop is L. The
    // last case expects K for the letter x.
    EXPECT_EQ(promotion_text(Language::English, 'Q'), "Q");
    EXPECT_EQ(promotion_text(Language::Spanish, 'N'), "C");
    EXPECT_EQ(promotion_text(Language::Dutch, 'B'), "L");
    EXPECT_EQ(promotion_text(Language::English, 'x'), "K");
}

TEST(FixFenEnPassant, NamesTheTargetSquare) {
    struct Case {
        const char* fen;
        const char* expected;
    };
    // An en-passant field that names the pushed pawn's square is rewritten to the square behind
    // it: e4 with Black to move becomes e3, and d5 with White to move becomes d6. Runs of spaces
    // collapse to one, and a FEN with fewer than four fields is returned unchanged.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d5 0 2",
         "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2"},
        // Our own writer already names the target square; it stays.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2"},
        {"8/8/8/8/8/8/8/8 w - -  0   1", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"8/8/8/8/8/8/8/8 w -", "8/8/8/8/8/8/8/8 w -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(fix_fen_en_passant(c.fen), c.expected);
    }
}

}  // namespace
}  // namespace velmora
