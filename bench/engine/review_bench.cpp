// review-bench: one game review of the 60-ply fixture game with Debian's stockfish, as the review
// job runs it (its own engine process, depth 14). Prints the seconds it took and the result line.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "board/notation.h"
#include "board/review.h"
#include "chess/pgn.h"
#include "chess/position.h"
#include "chess/san.h"
#include "runtime/files.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const std::string engine = argc > 1 ? argv[1] : "/usr/games/stockfish";
    const std::filesystem::path game =
        argc > 2 ? argv[2] : std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/pgn/sixty_plies.pgn";
    // A file that cannot be read gives empty text, which yields no game and exits with 1 below.
    const std::string text = runtime::read_file(game).value_or("");
    const std::vector<PgnGame> games = parse_pgn_games(text);
    if (games.empty()) {
        fmt::print(stderr, "no game in {}\n", game.string());
        return 1;
    }
    chess::Position pos = chess::Position::startpos();
    // fens holds the start position plus one FEN per move that parsed, each passed through
    // fix_fen_en_passant.
    std::vector<std::string> fens{fix_fen_en_passant(pos.to_fen())};
    for (const std::string& san : games.front().moves) {
        // A SAN move that does not parse is skipped and the position stays as it was, so the
        // following moves are read against that position.
        if (const auto move = chess::parse_san(pos, san)) {
            pos.make_move(*move);
            fens.push_back(fix_fen_en_passant(pos.to_fen()));
        }
    }
    // Only review_game is timed, not reading the file or building the FENs.
    const auto start = std::chrono::steady_clock::now();
    const ReviewOutcome outcome = review_game(engine, fens, kReviewDepth);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!outcome.result) {
        fmt::print(stderr, "review failed ({})\n", outcome.failure);
        return 1;
    }
    // The ply count leaves out the start position, but the per-position time divides by
    // fens.size(), which includes it.
    fmt::print("review of {} plies at depth {}: {:.2f} s ({:.3f} s per position)\n", fens.size() - 1,
               kReviewDepth, took.count(), took.count() / static_cast<double>(fens.size()));
    fmt::print("White: {:.1f}% | Black: {:.1f}%\n", outcome.result->accuracy_white,
               outcome.result->accuracy_black);
    return 0;
}
