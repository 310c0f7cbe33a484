#pragma once

#include <filesystem>

#include "puzzles/puzzles.h"

namespace velmora::test {

// A file of tests/fixtures/puzzles.
inline std::filesystem::path puzzle_fixture(const char* name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "fixtures" / "puzzles" / name;
}

inline constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
inline constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black to move; White's rooks on d1 and e1 face a king shut in by its own pawns.
inline constexpr const char* kBackRank = "6k1/p4ppp/8/8/8/8/5PPP/3RR1K1 b - - 0 1";

inline Puzzle make_puzzle(const char* id, const char* fen, const char* moves) {
    Puzzle p;
    p.puzzle_id = id;
    p.fen = fen;
    p.moves = moves;
    return p;
}

// The opponent is Black: White solves with Nf3, Black replies Nc6, White ends with Bb5.
inline const Puzzle kWhiteSolves = make_puzzle("W", kAfterE4, "e7e5 g1f3 b8c6 f1b5");
// The opponent is White: Black solves with e5, White replies Nf3, Black ends with Nc6.
inline const Puzzle kBlackSolves = make_puzzle("B", kStart, "e2e4 e7e5 g1f3 b8c6");

// A puzzle as the puzzle file gives it, every field filled and a long theme list.
inline Puzzle sample_puzzle() {
    Puzzle p = make_puzzle("0009B", "r2qr1k1/b1p2ppp/pp4n1/P1P1p3/4P1n1/B2P2Pb/3NBP1P/RN1QR1K1 b - - 1 16",
                           "b6c5 e2g4 h3g4 d1g4");
    p.rating = 1112;
    p.rd = 74;
    p.popularity = -83;
    p.nb_plays = 569;
    p.themes =
        "advantage middlegame short discoveredAttack hangingPiece kingsideAttack sacrifice attraction "
        "deflection exposedKing";
    p.game_url = "https://lichess.org/4MWQCxQ6/black#31";
    return p;
}

}  // namespace velmora::test
