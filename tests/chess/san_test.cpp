/*
 * Tests writing moves in SAN and reading SAN back, with parse_uci and to_uci as the fixed
 * reference on the other side. Table tests cover disambiguation, captures, promotions, castling
 * and check or mate marks in both directions, and inputs that reading must refuse. Two broader
 * tests compare against the legal move list: every move of random games must read back from its
 * own SAN, and every SAN built from a piece kind, a target and an optional file or rank must read
 * to the single matching move of the full list or to nothing. A last test plays a short game from
 * its move text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chess/san.h"
#include "chess/uci.h"
#include "test_positions.h"

namespace velmora::chess {
namespace {

using test::after;
using test::position;

TEST(SanOut, WritesStandardForms) {
    struct Case {
        const char* name;
        const char* fen;
        const char* uci;
        const char* san;
    };
    // The rows on the board with knights on b1, b3 and f3, all reaching d2, show the order of
    // choice: the file alone when it separates the movers, else the rank, else the full square.
    // f3d2 has a unique file, giving Nfd2; b1d2 shares the b-file with b3 but not rank 1, giving
    // N1d2; b3d2 shares both, giving Nb3d2. A knight pinned to its king does not count as a rival.
    const Case cases[] = {
        {"knight", Position::kStartFen.data(), "g1f3", "Nf3"},
        {"pawn push", Position::kStartFen.data(), "e2e4", "e4"},
        {"file tells knights apart", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
        {"rank tells rooks apart", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"file taken, rank unique", "4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "b1d2", "N1d2"},
        {"neither alone tells them apart", "4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "b3d2", "Nb3d2"},
        {"file unique among three", "4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
        {"full square, rank shared too", "4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "b1d2", "Nb1d2"},
        {"three queens", "7k/8/8/8/Q1Q5/8/Q7/4K3 w - - 0 1", "a4b3", "Qa4b3"},
        {"a pinned rival is no rival", "4k3/8/8/b7/8/8/3N4/4K1N1 w - - 0 1", "g1f3", "Nf3"},
        {"capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
        {"piece capture", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", "Nxd5"},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"promotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", "e8=Q"},
        {"under-promotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8n", "e8=N"},
        {"promotion capture with check", "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
        {"pawn check", "4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", "d7+"},
        {"short castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"castling with check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        {"long castling with check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O+"},
        {"mate", "6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", "Ra8#"},
        {"mate by promotion", "6k1/4Pppp/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", "e8=R#"},
        {"king move", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", "Kd2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position pos = position(c.fen);
        // parse_uci supplies the move with the kind the position gives it, so castling, en-passant
        // and promotion moves reach to_san without being built by hand.
        std::optional<Move> m = parse_uci(pos, c.uci);
        ASSERT_TRUE(m) << c.uci;
        EXPECT_EQ(to_san(pos, *m), c.san);
    }
}

// A move that is not legal in the position, including a default Move, yields an empty string
// instead of text.
TEST(SanOut, IllegalMoveGivesEmptyText) {
    EXPECT_EQ(to_san(Position::startpos(), Move(Square::E2, Square::E5)), "");
    EXPECT_EQ(to_san(Position::startpos(), Move{}), "");
}

TEST(SanIn, ReadsWhatPgnFilesHold) {
    struct Case {
        const char* fen;
        const char* san;
        const char* uci;
    };
    const char* start = Position::kStartFen.data();
    const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* promote = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // Reading takes more than writing produces: annotation marks, surrounding spaces, zeros in
    // castling, a promotion with or without "=", an "e.p." suffix, and origins the move does not
    // need, such as Ngf3 or Ng1f3. The Ra8# position keeps White's long castling right, so O-O-O
    // reads there too.
    const Case cases[] = {
        {start, "e4", "e2e4"},
        {start, "Nf3", "g1f3"},
        {start, "Nf3+", "g1f3"},
        {start, "Nf3!", "g1f3"},
        {start, "Nf3?", "g1f3"},
        {start, "Nf3!!", "g1f3"},
        {start, "Nf3??", "g1f3"},
        {start, "Nf3!?", "g1f3"},
        {start, "Nf3?!", "g1f3"},
        {start, " Nf3 ", "g1f3"},
        {start, "Ngf3", "g1f3"},
        {start, "N1f3", "g1f3"},
        {start, "Ng1f3", "g1f3"},
        {castle, "O-O", "e1g1"},
        {castle, "0-0", "e1g1"},
        {castle, "O-O-O", "e1c1"},
        {castle, "0-0-0", "e1c1"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "O-O+", "e1g1"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1", "Ra8#", "a1a8"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1", "O-O-O", "e1c1"},
        {promote, "e8=Q", "e7e8q"},
        {promote, "e8Q", "e7e8q"},
        {promote, "e8=N", "e7e8n"},
        {promote, "e8=Q+", "e7e8q"},
        {promote, "exd8=Q+", "e7d8q"},
        {promote, "exd8Q", "e7d8q"},
        {promote, "exd8=R", "e7d8r"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exd5", "e4d5"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e5", "e4e5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6 e.p.", "e5d6"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "Nb3d2", "b3d2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "N1d2", "b1d2"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "R1a3", "a1a3"},
        {"4k3/8/8/b7/8/8/3N4/4K1N1 w - - 0 1", "Nf3", "g1f3"},
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "Nxd5", "e3d5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.san);
        std::optional<Move> m = parse_san(position(c.fen), c.san);
        ASSERT_TRUE(m);
        EXPECT_EQ(to_uci(*m), c.uci);
    }
}

TEST(SanIn, RefusesIllegalAmbiguousAndMalformed) {
    struct Case {
        const char* fen;
        const char* san;
    };
    const char* start = Position::kStartFen.data();
    const char* promote = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // Refused forms include origins that match no mover (Nhf3, N2f3), an explicit P for a pawn, a
    // pawn capture onto an empty square, a capture with no origin file, a promotion suffix on a
    // piece move, promotion to king or pawn, and a SAN that still leaves two movers open.
    const Case cases[] = {
        {start, ""},
        {start, "xyz"},
        {start, "Nf6"},   // no knight reaches it
        {start, "e5"},    // three squares
        {start, "Ke2"},   // own pawn there
        {start, "O-O"},   // pieces in the way
        {start, "Nhf3"},  // wrong disambiguation
        {start, "N2f3"},
        {start, "Pe4"},
        {start, "exd3"},
        {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "xd5"},
        {promote, "e8"},  // promotion piece missing
        {promote, "e8=K"},
        {promote, "e8=P"},
        {promote, "Ke2=Q"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2"},      // two knights reach d2
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "Nbd2"},  // b1 and b3
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "N3d2"},  // b3 and f3
        {"4k3/8/8/b7/8/8/3N4/4K1N1 w - - 0 1", "Ndf3"},   // pinned
        {"5k2/8/8/8/8/8/5r2/4K2R w K - 0 1", "O-O"},      // through check
    };
    // Any Move returned fails the comparison with std::nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(parse_san(position(c.fen), c.san), std::nullopt) << c.fen << " " << c.san;
}

// Every legal move of positions from random games reads back from its own SAN, which catches a
// disambiguation that leaves two moves open or a check mark the reader cannot take.
TEST(San, EveryLegalMoveReadsBackFromItsSan) {
    // A fixed seed makes the random games repeat from run to run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int game = 0; game < 20; ++game) {
        Position pos = Position::startpos();
        // Each game ends after 120 plies or once status() leaves Ongoing; checkmate and stalemate
        // are statuses of their own, so the random draw below never divides by an empty list
        // there.
        for (int ply = 0; ply < 120 && pos.status() == GameStatus::Ongoing; ++ply) {
            for (Move m : pos.legal_moves()) {
                std::string san = to_san(pos, m);
                // parse_san must return m itself, not just some legal move to the same square.
                ASSERT_EQ(parse_san(pos, san), m) << pos.to_fen() << " " << san;
            }
            MoveList moves = pos.legal_moves();
            pos.make_move(moves[rng() % moves.size()]);
        }
    }
}

// The one legal move (castling aside) of a piece kind to a square, from the given file or rank
// and with the given promotion, out of the full move list; none when there are none or two.
std::optional<Move> from_move_list(const Position& pos, PieceType pt, Square to, int file, int rank,
                                   PieceType promotion) {
    // found keeps the first match and a second match returns nullopt at once, so a move comes back
    // only when exactly one entry fits. A negative file or rank leaves that coordinate free.
    std::optional<Move> found;
    for (Move m : pos.legal_moves()) {
        // Castling is skipped so this list matches what a plain piece-and-square SAN can name, as
        // the targeted generator also drops it.
        if (m.kind() == MoveKind::Castling || m.to() != to || type_of(pos.piece_at(m.from())) != pt ||
            m.promotion() != promotion || (file >= 0 && file_of(m.from()) != file) ||
            (rank >= 0 && rank_of(m.from()) != rank))
            continue;
        if (found) return std::nullopt;
        found = m;
    }
    return found;
}

// Every SAN a piece kind, a square and a file or rank can make reads as the full move list decides,
// in positions with pins, checks, double checks and en-passant captures: the reader's shortcut
// must never accept a move that leaves the king attacked, nor refuse one that is legal.
TEST(San, ReadingFollowsTheFullMoveList) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
        "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1",
        "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1",
        "4k3/4r3/8/1b6/8/2N1Q3/3B4/4K3 w - - 0 1",
        "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1",
    };
    // The positions are the ten roots, every child of each root, and up to 100 plies of each of 6
    // random games seeded with 11.
    std::vector<Position> positions;
    for (const char* fen : fens) {
        const Position root = position(fen);
        positions.push_back(root);
        for (Move a : root.legal_moves()) positions.push_back(root.play(a));
    }
    std::mt19937 rng(11);
    for (int game = 0; game < 6; ++game) {
        Position pos = Position::startpos();
        for (int ply = 0; ply < 100 && pos.status() == GameStatus::Ongoing; ++ply) {
            positions.push_back(pos);
            MoveList moves = pos.legal_moves();
            pos.make_move(moves[rng() % moves.size()]);
        }
    }
    // Builds SAN from its parts: the piece letter for non-pawns, the optional origin file and
    // rank, an 'x' when a pawn names its file, the target square, and =Q when a pawn reaches an
    // end rank. For a pawn with file 4 and target d5 this gives "exd5"; with no file given, a pawn
    // may come only from the target's own file, so from_file is set to that file.
    const auto expect_reads = [](const Position& pos, PieceType pt, Square to, int file, int rank) {
        const bool last_rank = pt == PieceType::Pawn && (rank_of(to) == 0 || rank_of(to) == 7);
        const PieceType promotion = last_rank ? PieceType::Queen : PieceType::None;
        // The letter string is indexed by the PieceType value, so its order must follow the enum's
        // order.
        std::string san = pt == PieceType::Pawn ? "" : std::string(1, "PNBRQK"[int(pt)]);
        if (file >= 0) san += char('a' + file);
        if (rank >= 0) san += char('1' + rank);
        if (pt == PieceType::Pawn && file >= 0) san += 'x';
        san += square_name(to);
        if (last_rank) san += "=Q";
        const int from_file = pt == PieceType::Pawn && file < 0 ? file_of(to) : file;
        EXPECT_EQ(parse_san(pos, san), from_move_list(pos, pt, to, from_file, rank, promotion))
            << pos.to_fen() << " " << san;
    };
    for (const Position& pos : positions) {
        // For each of the 64 squares, every piece kind is tried without disambiguation, then pawn
        // captures from each neighbouring file on the board; for a target on the a-file, file -1
        // is skipped.
        for (int s = 0; s < 64; ++s) {
            const Square to = square_at(s);
            for (PieceType pt : {PieceType::Knight, PieceType::Bishop, PieceType::Rook, PieceType::Queen,
                                 PieceType::King, PieceType::Pawn})
                expect_reads(pos, pt, to, -1, -1);
            for (int file : {file_of(to) - 1, file_of(to) + 1})
                if (file >= 0 && file < 8) expect_reads(pos, PieceType::Pawn, to, file, -1);
        }
        // Each legal non-pawn, non-castling move is read once with its origin file alone and once
        // with its origin rank alone, so both forms are compared even where neither is needed.
        for (Move m : pos.legal_moves()) {
            const PieceType pt = type_of(pos.piece_at(m.from()));
            if (pt == PieceType::Pawn || m.kind() == MoveKind::Castling) continue;
            expect_reads(pos, pt, m.to(), file_of(m.from()), -1);
            expect_reads(pos, pt, m.to(), -1, rank_of(m.from()));
        }
    }
}

// Each move is read, written back from the same position before it is played, and the written line
// must equal the input, ending in checkmate after Qxf7#.
TEST(San, PlaysAGameFromItsMoveText) {
    Position pos = Position::startpos();
    std::string line;
    for (const char* san : {"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"}) {
        std::optional<Move> m = parse_san(pos, san);
        ASSERT_TRUE(m) << san;
        line += to_san(pos, *m) + " ";
        pos.make_move(*m);
    }
    EXPECT_EQ(line, "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7# ");
    EXPECT_EQ(pos.status(), GameStatus::Checkmate);
}

}  // namespace
}  // namespace velmora::chess
