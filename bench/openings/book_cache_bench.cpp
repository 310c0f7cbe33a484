// book-cache-bench --write FILE COUNT: writes a megadatabase.json of COUNT such answers to FILE and
// exits (for the start-up benchmark).
// book-cache-bench [COUNT]: read_book_cache and write_book_cache of COUNT (10,000 by default)
// explorer answers shaped like the real ones (a dozen moves, 15 top games, an opening each), and
// load_book_cache, which also checks every answer's moves against its position; the rewrite of
// megadatabase.json by a writer that must read the file (read, merge one answer, replace) and the
// program's own write, storing the whole cache while the file is still the one it read or wrote
// (target: 0.15 s for 10,000 answers); and what the GUI thread pays for an answer: the cache insert
// (the map is copied while the loop's last good state shares it) and handing the cache to the writer.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "chess/san.h"
#include "chess/uci.h"
#include "openings/explorer_cache.h"
#include "openings/explorer_client.h"
#include "openings/lichess_book.h"
#include "runtime/files.h"
#include "runtime/shared.h"
#include "support/bench_support.h"

namespace {

using namespace velmora;

std::string random_id(std::mt19937_64& rng) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string id;
    for (int i = 0; i < 8; ++i) id += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    return id;
}

LichessPlayer random_player(std::mt19937_64& rng) {
    static const char* kNames[] = {"Carlsen, Magnus", "Caruana, Fabiano",    "Nakamura, Hikaru",
                                   "Ding, Liren",     "Nepomniachtchi, Ian", "Giri, Anish",
                                   "So, Wesley",      "Aronian, Levon"};
    return {kNames[rng() % 8], std::uint32_t(2500 + rng() % 380)};
}

LichessBookResponse answer_for(const chess::Position& pos, std::mt19937_64& rng) {
    LichessBookResponse r;
    for (chess::Move m : pos.legal_moves()) {
        if (r.moves.size() == 12) break;
        LichessBookMove move;
        move.uci = chess::to_uci(m);
        move.san = chess::to_san(pos, m);
        move.white = rng() % 400000;
        move.draws = rng() % 600000;
        move.black = rng() % 300000;
        move.average_rating = std::uint32_t(2350 + rng() % 200);
        r.white += move.white, r.draws += move.draws, r.black += move.black;
        r.moves.push_back(std::move(move));
    }
    r.opening = LichessOpening{"C65", "Ruy Lopez: Berlin Defense, Rio Gambit Accepted"};
    for (int i = 0; i < 15; ++i) {
        static const char* kWinners[] = {"white", "black", nullptr};
        const char* winner = kWinners[rng() % 3];
        r.top_games.push_back({random_id(rng), random_player(rng), random_player(rng),
                               winner ? std::optional<std::string>(winner) : std::nullopt,
                               std::uint32_t(1950 + rng() % 75)});
    }
    return r;
}

// `count` answers keyed by the positions of random games, as the cache holds them.
ExplorerCache real_shaped_cache(std::size_t count, std::mt19937_64& rng) {
    ExplorerCache cache;
    while (cache.size() < count) {
        chess::Position pos = chess::Position::startpos();
        for (int ply = 0; ply < 40 && cache.size() < count; ++ply) {
            const auto moves = pos.legal_moves();
            if (moves.size() == 0) break;
            cache.emplace(explorer_fen(pos), answer_for(pos, rng));
            pos.make_move(moves[rng() % moves.size()]);
        }
    }
    return cache;
}

// The process's resident memory in MB.
double resident_mb() {
    const std::string status = runtime::read_file("/proc/self/status").value_or("");
    const auto at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::strtod(status.c_str() + at + 6, nullptr) / 1024;
}

int write_cache_file(const char* file, std::size_t count) {
    std::mt19937_64 rng(20261216);
    const auto text = write_book_cache(real_shaped_cache(count, rng));
    if (!text || !runtime::replace_file(file, *text, runtime::FileMode::Usual).ok()) {
        std::fprintf(stderr, "book-cache-bench: %s was not written\n", file);
        return 1;
    }
    std::printf("%zu answers, %zu bytes written to %s\n", count, text->size(), file);
    return 0;
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-52s median %9.2f ms   p99 %9.2f ms   (%zu runs)\n", what, bench::percentile(ms, 0.5),
                bench::percentile(ms, 0.99), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write")
        return write_cache_file(argv[2], std::strtoul(argv[3], nullptr, 10));
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    bench::ScratchFolder scratch;
    std::mt19937_64 rng(20261216);
    const ExplorerCache cache = real_shaped_cache(count, rng);
    const std::string text = *write_book_cache(cache);
    std::printf("%zu answers, %zu bytes of megadatabase.json (%.1f MB)\n", cache.size(), text.size(),
                double(text.size()) / 1e6);

    {  // before the timed runs leave freed memory to reuse
        const double before = resident_mb();
        const auto read = read_book_cache(text);
        std::printf("resident memory of the cache as read: %.1f MB\n", resident_mb() - before);
    }
    report("write_book_cache", bench::time_each(10, [&](int) { (void)write_book_cache(cache); }));
    report("read_book_cache", bench::time_each(10, [&](int) { (void)read_book_cache(text); }));

    const auto file = book_cache_path();
    runtime::replace_file(file, text);
    report("load_book_cache (read, every answer checked)",
           bench::time_each(10, [&](int) { (void)load_book_cache(file); }));
    report("store_book_cache, 1 new answer (read, merge, write)", bench::time_each(10, [&](int i) {
               store_book_cache(
                   file, {{fmt::format("8/8/8/8/8/8/8/K6k w - - 0 {}", i + 1), cache.begin()->second}});
           }));
    // The rewrite after an answer the cache already held: read and compared, not written.
    report("store_book_cache, whole map, nothing new",
           bench::time_each(10, [&](int) { store_book_cache(file, cache); }));
    // The program's write: the file is still the one it read at start or wrote last, so it is not read.
    auto stored = store_book_cache(file, cache);
    const std::clock_t cpu = std::clock();
    report("storing the whole cache (file still its own)",
           bench::time_each(10, [&](int) { stored = store_book_cache(file, cache, stored.stamp); }));
    std::printf("%-52s   mean %9.2f ms of CPU (the rest waits for the disk)\n", "",
                double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC / 10);

    // The GUI thread: an insert into a cache the loop's last good state also holds, then the hand-over.
    runtime::Shared<ExplorerCache> shared = cache;
    report("GUI: insert into a shared cache", bench::time_each(10, [&](int i) {
               const runtime::Shared<ExplorerCache> good = shared;  // the loop's copy
               shared.edit().insert_or_assign(fmt::format("fen {}", i), cache.begin()->second);
           }));
    report("GUI: hand the entries to the writer", bench::time_each(1000, [&](int) {
               const runtime::Shared<ExplorerCache> handed = shared;
               (void)handed;
           }));
    return 0;
}
