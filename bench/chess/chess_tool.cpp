// chess-tool: the chess library from the command line, for scripts and for checking by hand.
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "chess/perft.h"
#include "chess/polyglot.h"
#include "chess/position.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "openings/polyglot.h"

namespace {

using namespace velmora::chess;

// Printed to stderr only after a failure whose reason begins "unknown command" or "no command"
// (see main); a bad FEN, number or move prints only its reason.
constexpr const char* kUsage =
    "usage: chess-tool perft FEN DEPTH      node count\n"
    "       chess-tool divide FEN DEPTH     node count below each move, then the total\n"
    "       chess-tool key FEN              Polyglot key (16 hexadecimal digits)\n"
    "       chess-tool san FEN UCI...       the moves, played in turn, as SAN\n"
    "       chess-tool uci FEN SAN...       the moves, played in turn, as UCI\n"
    "       chess-tool random COUNT SEED    FENs of positions reached by random play\n"
    "       chess-tool book FILE FEN        the Polyglot book's moves, one \"uci weight\" a line\n"
    "FEN may be \"startpos\".\n";

// The one error type the helpers throw; only main catches it, prints the reason after "chess-tool:
// " and returns 1.
struct Failure {
    std::string reason;
};

// "startpos" is taken before parsing, so it never reaches from_fen; any other text that from_fen
// rejects becomes a Failure carrying the parser's own error text.
Position read_fen(std::string_view text) {
    if (text == "startpos") return Position::startpos();
    FenResult result = Position::from_fen(text);
    if (!result) throw Failure{result.error};
    return *result.position;
}

// Parses a decimal int and checks it against the inclusive range [low, high]; the message names
// the argument, e.g. DEPTH "21" with bounds 0..20 gives "DEPTH must be a number from 0 to 20, not
// '21'".
int read_number(std::string_view text, int low, int high, const char* what) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so "5x" and "" are rejected, as are "+5", leading
    // spaces and values too large for int (ec is set for those).
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        throw Failure{std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not '" + std::string(text) + "'"};
    return value;
}

// Plays the moves in turn, each read by `parse` and written by `write`, and prints the written forms.
template <class Parse, class Write>
void convert(Position pos, const std::vector<std::string_view>& moves, Parse parse, Write write) {
    // With no moves the loop never runs and an empty line is printed.
    std::string line;
    for (std::string_view text : moves) {
        std::optional<Move> m = parse(pos, text);
        // The moves before the bad one have already been played, so the FEN in the message is the
        // position the bad move was tried in; nothing is printed for the earlier moves, since
        // printing happens only after the loop.
        if (!m) throw Failure{"'" + std::string(text) + "' is not a legal move in " + pos.to_fen()};
        if (!line.empty()) line += ' ';
        // `write` runs before make_move because it receives the position the move is played from,
        // which SAN needs for check marks and disambiguation.
        line += write(pos, *m);
        pos.make_move(*m);
    }
    std::puts(line.c_str());
}

// Random games from the start position; each game gives one position after a random number of plies.
void random_positions(int count, int seed) {
    // The generator is seeded only from SEED, so the same COUNT and SEED print the same FENs.
    std::mt19937_64 rng{std::uint64_t(seed)};
    for (int i = 0; i < count; ++i) {
        Position pos = Position::startpos();
        // Between 0 and 159 plies; 0 plies prints the start position.
        int plies = int(rng() % 160);
        // A game that ends (status no longer Ongoing) stops early, so its final position is
        // printed instead.
        for (int ply = 0; ply < plies && pos.status() == GameStatus::Ongoing; ++ply) {
            MoveList moves = pos.legal_moves();
            pos.make_move(moves[rng() % moves.size()]);
        }
        std::puts(pos.to_fen().c_str());
    }
}

// Each command matches only with its exact argument count; a known command with the wrong count
// falls through to the last throw, which also prints the usage.
int run(const std::vector<std::string_view>& args) {
    if (args.empty()) throw Failure{"no command given"};
    std::string_view command = args[0];
    std::vector<std::string_view> rest(args.begin() + 1, args.end());
    if ((command == "perft" || command == "divide") && rest.size() == 2) {
        Position pos = read_fen(rest[0]);
        int depth = read_number(rest[1], 0, 20, "DEPTH");
        if (command == "perft") {
            std::printf("%" PRIu64 "\n", perft(pos, depth));
            return 0;
        }
        std::uint64_t total = 0;
        // Each root move is printed with the nodes below it; the total after the blank line is the
        // sum, which should equal perft at the same depth.
        for (auto [m, nodes] : perft_divide(pos, depth)) {
            std::printf("%s: %" PRIu64 "\n", to_uci(m).c_str(), nodes);
            total += nodes;
        }
        std::printf("\n%" PRIu64 "\n", total);
        return 0;
    }
    if (command == "key" && rest.size() == 1) {
        // Upper-case hexadecimal, zero-padded to 16 digits.
        std::printf("%016" PRIX64 "\n", polyglot_key(read_fen(rest[0])));
        return 0;
    }
    if (command == "san" && !rest.empty()) {
        // The braces build the vector of the arguments after the FEN; a command with only a FEN
        // prints an empty line.
        convert(read_fen(rest[0]), {rest.begin() + 1, rest.end()}, parse_uci,
                [](const Position& pos, Move m) { return to_san(pos, m); });
        return 0;
    }
    if (command == "uci" && !rest.empty()) {
        convert(read_fen(rest[0]), {rest.begin() + 1, rest.end()}, parse_san,
                [](const Position&, Move m) { return to_uci(m); });
        return 0;
    }
    if (command == "random" && rest.size() == 2) {
        // COUNT runs from 0 to 1000000 and SEED from 0 to 1073741824 (1 << 30).
        random_positions(read_number(rest[0], 0, 1000000, "COUNT"), read_number(rest[1], 0, 1 << 30, "SEED"));
        return 0;
    }
    if (command == "book" && rest.size() == 2) {
        const std::string path(rest[0]);
        // A file that cannot be opened is reported here; if get_book_moves returns no moves for
        // the position, nothing is printed and the exit code is 0.
        if (!std::ifstream(path, std::ios::binary)) throw Failure{"cannot open '" + path + "'"};
        for (const velmora::BookMove& m : velmora::get_book_moves(read_fen(rest[1]), path))
            std::printf("%s %u\n", m.uci.c_str(), unsigned(m.weight));
        return 0;
    }
    throw Failure{"unknown command or wrong number of arguments"};
}

}  // namespace

// The arguments after the program name become string_views; only Failure is caught, so any other
// exception leaves main uncaught.
int main(int argc, char** argv) {
    try {
        return run({argv + 1, argv + argc});
    } catch (const Failure& failure) {
        std::fprintf(stderr, "chess-tool: %s\n", failure.reason.c_str());
        if (failure.reason.starts_with("unknown command") || failure.reason.starts_with("no command"))
            std::fputs(kUsage, stderr);
        return 1;
    }
}
