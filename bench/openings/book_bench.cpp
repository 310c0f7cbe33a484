// book-bench [BOOK]: the time of one book lookup (file opened per lookup) and the entries it reads,
// over positions along the book's own lines and positions of random games.
// BOOK defaults to build/assets/bin/gnuchess.bin of the source tree (made by scripts/fetch-assets).
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "chess/uci.h"
#include "openings/polyglot.h"

namespace {

namespace fs = std::filesystem;
using velmora::chess::Position;

// Positions met by following random book moves from the start, `lines` lines of up to `depth` plies.
std::vector<Position> book_lines(const fs::path& book, int lines, int depth, std::mt19937_64& rng) {
    // Each position is stored before it is looked up. As a result, the start position is stored
    // once per line (400 times for the call in main), and a line's last position is kept even when
    // it has no book moves.
    std::vector<Position> out;
    for (int line = 0; line < lines; ++line) {
        Position pos = Position::startpos();
        for (int ply = 0; ply < depth; ++ply) {
            out.push_back(pos);
            const auto moves = velmora::get_book_moves(pos, book);
            if (moves.empty()) break;
            // Picks one book move with the rng reduced modulo the move count; if parse_uci rejects
            // the move, the line ends there.
            const auto move = velmora::chess::parse_uci(pos, moves[rng() % moves.size()].uci);
            if (!move) break;
            pos.make_move(*move);
        }
    }
    return out;
}

// Each game runs between 0 and 59 random legal plies and stops early once the game is over; only
// the final position is kept.
std::vector<Position> random_games(int count, std::mt19937_64& rng) {
    std::vector<Position> out;
    for (int i = 0; i < count; ++i) {
        Position pos = Position::startpos();
        const int plies = int(rng() % 60);
        // Requiring the status to be Ongoing keeps legal_moves non-empty, so the modulo below
        // never divides by zero.
        for (int ply = 0; ply < plies && pos.status() == velmora::chess::GameStatus::Ongoing; ++ply) {
            const auto moves = pos.legal_moves();
            pos.make_move(moves[rng() % moves.size()]);
        }
        out.push_back(pos);
    }
    return out;
}

// Sorts a copy and picks index floor(share * (n - 1)). For example, 5 values with share 0.9 give
// index 3, and a share of 1.0 gives the largest value.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(share * double(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path book = argc > 1
                              ? fs::path(argv[1])
                              : fs::path(VELMORA_SOURCE_DIR) / "build" / "assets" / "bin" / "gnuchess.bin";
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(book, ec);
    // Entries are 16 bytes each, so a file shorter than 16 bytes holds no entry. The entry count
    // is bytes / 16, with any partial tail dropped.
    if (ec || bytes < 16) {
        std::fprintf(stderr, "book-bench: no book at %s\n", book.c_str());
        return 1;
    }
    const std::int64_t entries = std::int64_t(bytes / 16);

    // A fixed seed makes each run walk the same lines and games, so runs can be compared with each
    // other.
    std::mt19937_64 rng(2024);
    std::vector<Position> positions = book_lines(book, 400, 24, rng);
    const std::size_t along_lines = positions.size();
    for (const Position& pos : random_games(1000, rng)) positions.push_back(pos);

    constexpr int kRounds = 5;
    std::vector<double> micros;
    std::vector<double> reads;
    int found = 0;
    int most_reads = 0;
    int most_beyond_run = 0;  // reads less the run's own entries
    for (int round = 0; round < kRounds; ++round) {
        for (const Position& pos : positions) {
            const auto begin = std::chrono::steady_clock::now();
            const velmora::BookLookup lookup = velmora::look_up_book(pos, book);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
            // Times are kept for all rounds, but reads, hits and maxima are taken only from round
            // 0, so each position counts once.
            if (round > 0) continue;
            reads.push_back(lookup.reads);
            if (!lookup.moves.empty()) ++found;
            most_reads = std::max(most_reads, lookup.reads);
            // The moves found all come from the run of entries for the position; this difference
            // is what the lookup read outside that run.
            most_beyond_run = std::max(most_beyond_run, lookup.reads - int(lookup.moves.size()));
        }
    }

    // bit_width(n) equals floor(log2 n) + 1 for n > 0. For example, 1000 entries give 10, and the
    // printed bound is 11.
    const int search_bound = std::bit_width(std::uint64_t(entries));
    double mean_reads = 0;
    for (double r : reads) mean_reads += r / double(reads.size());
    std::printf("book: %s (%lld entries, %ju bytes)\n", book.c_str(), static_cast<long long>(entries), bytes);
    std::printf("positions: %zu (%zu along book lines, %zu from random games), %d in the book\n",
                positions.size(), along_lines, positions.size() - along_lines, found);
    std::printf("lookups timed: %zu (%d rounds)\n", micros.size(), kRounds);
    // The median is printed twice, once in ms and once in µs.
    std::printf("median lookup: %.4f ms (%.1f us), 90th percentile %.1f us, slowest %.1f us\n",
                percentile(micros, 0.5) / 1000.0, percentile(micros, 0.5), percentile(micros, 0.9),
                percentile(micros, 1.0));
    std::printf("reads per lookup: mean %.1f, median %.0f, most %d\n", mean_reads, percentile(reads, 0.5),
                most_reads);
    std::printf(
        "reads less the run's own entries: most %d (bound %d: floor(log2 n) + 1 = %d for the search, "
        "whose hit is one of the run, then one entry on each side)\n",
        most_beyond_run, search_bound + 1, search_bound);
    return 0;
}
