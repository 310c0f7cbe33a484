// pgn-tool: the PGN parser from the command line, for the benchmark and for cross-checks.
#include <cstdio>
#include <string>
#include <string_view>

#include "board/notation.h"
#include "chess/pgn.h"
#include "chess/position.h"
#include "chess/san.h"
#include "games/game_collection.h"

namespace {

using namespace velmora;

constexpr const char* kUsage =
    "usage: pgn-tool list FILE    the games \"Open File\" loads from FILE, one a line:\n"
    "                             plies, final FEN, White, Black, result (tab-separated)\n"
    "       pgn-tool count FILE   parses and replays every game of FILE: \"games N\"\n";

// Replays the game's SAN moves from the standard start position, parsing each against the position
// reached so far, and returns the final position's FEN after it passes through fix_fen_en_passant.
std::string final_fen(const PgnGame& game) {
    chess::Position pos;
    for (const std::string& san : game.moves) pos.make_move(*chess::parse_san(pos, san));
    return fix_fen_en_passant(pos.to_fen());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    // Both a wrong argument count and an unknown command exit with 2, which keeps exit code 1 for
    // a file that cannot be read.
    if (command != "list" && command != "count") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto text = read_pgn_text(argv[2]);
    if (!text) {
        std::fprintf(stderr, "pgn-tool: cannot read %s\n", argv[2]);
        return 1;
    }
    // count hands each game to the callback and returns true for every one; only the total is
    // printed, with no per-game output.
    if (command == "count") {
        std::size_t games = 0;
        for_each_pgn_game(*text, [&](PgnGame&&) {
            ++games;
            return true;
        });
        std::printf("games %zu\n", games);
        return 0;
    }
    // list writes one tab-separated line per game: ply count, final FEN, White, Black and result.
    for (const PgnGame& game : parse_pgn_games(*text))
        std::printf("%zu\t%s\t%s\t%s\t%s\n", game.moves.size(), final_fen(game).c_str(), game.white.c_str(),
                    game.black.c_str(), game.result.c_str());
    return 0;
}
