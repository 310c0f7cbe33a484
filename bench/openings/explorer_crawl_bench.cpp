// explorer-crawl-bench [DELAY_MS]: the masters explorer as the program asks it, page and crawler,
// against a loopback server (tests/runtime/http_server.py) that logs every request and answers
// after DELAY_MS (100 by default), with answers of a dozen legal moves for every position asked.
//   quick moves: five moves 0.2 s apart in analysis mode, empty cache; the requests of the 12 s
//     from the first move: how many, for how many positions, how many asked again, the most in a second.
//   429: an answer starts a crawl; from its third request on the server answers 429 with
//     Retry-After: 60; the requests of the 10 s after the first 429 and their spacing.
//   cache writes: a megadatabase.json of 10,000 answers, then the board goes to a position it
//     lacks (a 39-answer crawl follows); how often the file is replaced until the window has
//     closed, and the process's CPU time for it.
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/message.h"
#include "app/update.h"
#include "chess/position.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "openings/explorer_cache.h"
#include "openings/explorer_client.h"
#include "openings/explorer_controller.h"
#include "openings/lichess_book.h"
#include "runtime/files.h"
#include "runtime/headless.h"
#include "runtime/http.h"
#include "runtime/process.h"
#include "support/bench_support.h"

namespace {

using namespace velmora;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using Runner = runtime::HeadlessRunner<App, Message>;

// tests/runtime/http_server.py with a script file, on 127.0.0.1.
class Server {
  public:
    explicit Server(const std::string& script) {
        auto started = runtime::spawn(
            "/usr/bin/python3",
            {std::string(VELMORA_SOURCE_DIR) + "/tests/runtime/http_server.py", "--script", script});
        // If the spawn fails, or no port line arrives within 10 s, base_ stays empty.
        if (!started.child) return;
        child_ = std::move(started.child);
        if (auto port = child_->read_line(10s)) base_ = "http://127.0.0.1:" + *port;
    }
    const std::string& base() const { return base_; }

    // The decoded FEN and the time of each /masters request since the last call.
    std::vector<std::pair<std::string, double>> requests() const {
        // clear=1 empties the server's log, so each call sees only the requests made since the
        // previous call.
        const auto r = runtime::http::get(base_ + "/log?clear=1");
        std::vector<std::pair<std::string, double>> out;
        for (const auto& item : Json::parse(r.body)) {
            const std::string line = item["line"];
            // Log lines without fen= are skipped, so only requests that carry a position are
            // counted.
            const auto start = line.find("fen=");
            if (start == std::string::npos) continue;
            // The encoded FEN runs from just after fen= up to the line's last space.
            const std::string encoded = line.substr(start + 4, line.rfind(' ') - start - 4);
            std::string fen;
            for (std::size_t i = 0; i < encoded.size(); ++i) {
                // Decodes %XX escapes, turning two hex digits into one character (for example, %20
                // becomes a space). A % with fewer than two characters after it is copied
                // unchanged, and + is not decoded.
                if (encoded[i] == '%' && i + 2 < encoded.size()) {
                    fen += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    fen += encoded[i];
                }
            }
            out.emplace_back(fen, item["time"].get<double>());
        }
        return out;
    }

  private:
    // Holds the spawned server process; it stays empty when the spawn failed.
    std::optional<runtime::Child> child_;
    std::string base_;
};

// An answer of up to a dozen legal moves, as the explorer writes one; `first`, when legal, leads.
LichessBookResponse answer_for(const chess::Position& pos, std::mt19937_64& rng,
                               std::string_view first = {}) {
    LichessBookResponse r;
    std::vector<chess::Move> legal;
    for (chess::Move m : pos.legal_moves()) legal.push_back(m);
    // Moves the legal move whose UCI equals first to the front and keeps the other moves in
    // legal-move order; an empty first matches no move.
    std::stable_partition(legal.begin(), legal.end(),
                          [&](chess::Move m) { return chess::to_uci(m) == first; });
    for (chess::Move m : legal) {
        // At most 12 moves are answered; the totals are the sums of the random per-move counts.
        if (r.moves.size() == 12) break;
        LichessBookMove move{chess::to_uci(m), chess::to_san(pos, m), rng() % 4000,
                             rng() % 6000,     rng() % 3000,          std::uint32_t(2350 + rng() % 200)};
        r.white += move.white, r.draws += move.draws, r.black += move.black;
        r.moves.push_back(std::move(move));
    }
    r.opening = LichessOpening{"C65", "Ruy Lopez: Berlin Defense"};
    for (int i = 0; i < 15; ++i)
        r.top_games.push_back({fmt::format("g{}x{}", i, rng() % 100000),
                               LichessPlayer{"Carlsen, Magnus", 2850},
                               LichessPlayer{"Caruana, Fabiano", 2800}, "white", 2019});
    return r;
}

std::string answer_text(const LichessBookResponse& r) {
    // A one-entry map keyed "k" writes as {"k":ANSWER}. substr(5, size - 6) drops the
    // five-character prefix and the closing brace, so {"k":{"a":1}} (13 characters) yields
    // {"a":1}.
    const std::string member = *write_book_cache({{"k", r}});  // {"k":...}
    return member.substr(5, member.size() - 6);
}

// The positions a crawl from `start` asks (the start and three plies along the first three moves).
// `line`: the move each position of the played line leads with, as the masters' most played one.
void add_tree(const chess::Position& start, std::mt19937_64& rng,
              std::map<std::string, LichessBookResponse>& out,
              const std::map<std::string, std::string>& line = {}) {
    // Levels 0 to 3 are answered. The children built from level 3 are discarded when the loop
    // ends, so a tree adds at most 1 + 3 + 9 + 27 = 40 positions.
    std::vector<chess::Position> level{start};
    for (unsigned depth = 0; depth < 4; ++depth) {
        std::vector<chess::Position> next;
        for (const auto& pos : level) {
            const std::string fen = explorer_fen(pos);
            // try_emplace keeps the first answer stored for a FEN. A position reached twice,
            // whether by transposition or through the tree of another played position, is
            // therefore answered once and always expanded along the same moves.
            auto [at, added] = out.try_emplace(fen);
            if (added) {
                const auto lead = line.find(fen);
                at->second = answer_for(pos, rng, lead == line.end() ? std::string_view() : lead->second);
            }
            const auto& moves = at->second.moves;
            // Children follow the answer's first three moves; because the played move leads, the
            // next position of the line is always among them.
            for (std::size_t i = 0; i < 3 && i < moves.size(); ++i)
                next.push_back(pos.play(*chess::parse_uci(pos, moves[i].uci)));
        }
        level = std::move(next);
    }
}

// The server script maps each FEN to its delay and body; the "default" entry answers any other
// position with {} after the same delay.
Json script_of(const std::map<std::string, LichessBookResponse>& answers, double delay) {
    Json script = Json::object();
    for (const auto& [fen, answer] : answers) script[fen] = {{"delay", delay}, {"body", answer_text(answer)}};
    script["default"] = {{"delay", delay}, {"body", "{}"}};
    return script;
}

// explorer_update sees each message first, and when it returns a task, update is not called for
// that message.
std::function<Task(App&, Message)> update_with(const ExplorerHosts& hosts) {
    return [hosts](App& app, Message m) -> Task {
        if (auto task = explorer_update(app, m, hosts)) return std::move(*task);
        return update(app, std::move(m));
    };
}

// Keeps the loop turning for `length`.
void run_for(Runner& runner, std::chrono::milliseconds length) {
    const auto end = Clock::now() + length;
    // The condition depends only on the clock; the extra second on the timeout only gives the wait
    // room to finish.
    runner.wait_until([&] { return Clock::now() >= end; }, length + 1s);
}

void report_requests(const char* what, const std::vector<std::pair<std::string, double>>& requests) {
    std::set<std::string> fens;
    std::size_t again = 0;
    // again counts every request for a FEN after the first request for it.
    for (const auto& [fen, time] : requests)
        if (!fens.insert(fen).second) ++again;
    std::size_t peak = 0;
    // For each request, counts the requests from it that fall within the next 1.0 s, relying on
    // the log's time order. For example, times 0, 0.4, 0.9 and 1.2 give a window of 3 starting at
    // 0.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        std::size_t in_second = 0;
        for (std::size_t j = i; j < requests.size() && requests[j].second < requests[i].second + 1.0; ++j)
            ++in_second;
        peak = std::max(peak, in_second);
    }
    // The span runs from the first request to the last and is 0 when there are none.
    const double span = requests.empty() ? 0 : requests.back().second - requests.front().second;
    std::printf("%-14s %4zu requests in %5.1f s, %4zu positions, %3zu asked again, peak %2zu in one second\n",
                what, requests.size(), span, fens.size(), again, peak);
}

void quick_moves(bench::ScratchFolder& scratch, double delay) {
    std::mt19937_64 rng(7);
    std::map<std::string, LichessBookResponse> answers;
    std::map<std::string, std::string> line;
    std::vector<chess::Position> played{chess::Position::startpos()};
    // line maps each played position's FEN to the move played from it, so every tree leads with
    // the played move and the answers cover the whole line.
    for (const char* san : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) {
        const chess::Move move = *chess::parse_san(played.back(), san);
        line[explorer_fen(played.back())] = chess::to_uci(move);
        played.push_back(played.back().play(move));
    }
    for (const auto& pos : played) add_tree(pos, rng, answers, line);
    const std::string script = (scratch.path() / "quick.json").string();
    runtime::replace_file(script, script_of(answers, delay).dump());
    Server server(script);
    std::error_code ec;
    // Removing the cache file means every answer has to come from the server; the error code
    // absorbs a missing file.
    std::filesystem::remove(book_cache_path(), ec);

    // Both explorer hosts point at the same loopback server.
    Runner runner(bench::booted_app(scratch), {update_with({server.base(), server.base()}), {}});
    runner.loop().post(msg::RefreshExplorer{});
    for (const char* san : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) {
        runner.loop().post(msg::PlayMoveText{san});
        // Five moves 200 ms apart plus the 11 s below cover the 12 s counted from the first move.
        run_for(runner, 200ms);
    }
    run_for(runner, 11s);
    report_requests("quick moves", server.requests());
}

void after_429(bench::ScratchFolder& scratch, double delay) {
    std::mt19937_64 rng(11);
    std::map<std::string, LichessBookResponse> answers;
    const chess::Position start = chess::Position::startpos();
    add_tree(start, rng, answers);
    const std::string script = (scratch.path() / "429.json").string();
    runtime::replace_file(script, script_of(answers, delay).dump());
    Server server(script);
    std::error_code ec;
    std::filesystem::remove(book_cache_path(), ec);

    Runner runner(bench::booted_app(scratch), {update_with({server.base(), server.base()}), {}});
    runner.loop().post(msg::RefreshExplorer{});
    std::vector<std::pair<std::string, double>> before;
    // requests() clears the log, so the requests are gathered in before until at least three have
    // arrived.
    runner.wait_until(
        [&] {
            auto more = server.requests();
            before.insert(before.end(), more.begin(), more.end());
            return before.size() >= 3;
        },
        20s);
    // Rewriting the script makes every later request get 429 with Retry-After: 60.
    runtime::replace_file(
        script,
        Json{{"default", {{"status", 429}, {"headers", {{"Retry-After", "60"}}}, {"body", "{}"}}}}.dump());
    run_for(runner, 10s);
    const auto requests = server.requests();
    report_requests("after a 429", requests);
    std::string gaps;
    // Prints at most the first seven gaps between consecutive requests.
    for (std::size_t i = 1; i < requests.size() && i < 8; ++i)
        gaps += fmt::format(" {:.2f}", requests[i].second - requests[i - 1].second);
    if (!gaps.empty()) std::printf("%-14s gaps (s):%s\n", "", gaps.c_str());
}

double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Sums user and system time, each as seconds plus microseconds.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void cache_writes(bench::ScratchFolder& scratch, double delay) {
    std::mt19937_64 rng(20261216);
    ExplorerCache cache;
    while (cache.size() < 10000) {
        chess::Position pos = chess::Position::startpos();
        for (int ply = 0; ply < 40 && cache.size() < 10000; ++ply) {
            const auto moves = pos.legal_moves();
            if (moves.size() == 0) break;
            cache.emplace(explorer_fen(pos), answer_for(pos, rng));
            pos = pos.play(moves[rng() % moves.size()]);
        }
    }
    const chess::Position start =
        *chess::Position::from_fen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 4")
             .position;
    std::map<std::string, LichessBookResponse> answers;
    add_tree(start, rng, answers);
    // The crawl's positions are taken out of the file's cache, so the crawl has to ask the server
    // for every one of them.
    for (const auto& [fen, answer] : answers) cache.erase(fen);
    const auto file = book_cache_path();
    std::filesystem::create_directories(file.parent_path());
    runtime::replace_file(file, *write_book_cache(cache));

    const std::string script = (scratch.path() / "writes.json").string();
    runtime::replace_file(script, script_of(answers, delay).dump());
    Server server(script);

    // Watches the folder rather than the file, so a replacement moved onto megadatabase.json is
    // seen. IN_NONBLOCK lets the read below return at once when no events are pending.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    std::size_t writes = 0;
    const auto count_writes = [&] {
        alignas(inotify_event) char buffer[4096];
        // Each event is a header followed by len bytes of name, so the pointer steps over both.
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && std::string(event->name) == file.filename().string() &&
                    (event->mask & IN_MOVED_TO))
                    ++writes;
                p += sizeof(inotify_event) + event->len;
            }
        }
    };

    const ExplorerHosts hosts{server.base(), server.base()};
    App app = bench::booted_app(scratch);
    // The cache read starts with the runner. Draining the events and zeroing writes once the read
    // finishes keeps start-up activity out of the count.
    Task read = read_explorer_cache(app);
    Runner runner(std::move(app), {update_with(hosts), {}});
    runner.start(std::move(read));
    runner.wait_until([](const App& a) { return !a.explorer_cache_reading; }, 60s);
    count_writes();
    writes = 0;

    const double cpu = cpu_seconds();
    const auto began = Clock::now();
    runner.state().game.board = start;
    runner.loop().post(msg::RefreshExplorer{});
    std::size_t asked = 0;
    runner.wait_until(
        [&] {
            count_writes();
            asked += server.requests().size();
            // Because each requests() call clears the log, asked accumulates across calls; the
            // wait ends once there are as many requests as answers, or after 300 s.
            return asked >= answers.size() || Clock::now() - began > 300s;
        },
        310s);
    const double crawl = std::chrono::duration<double>(Clock::now() - began).count();
    // After 4 more seconds the app is closed and settled, so the final count includes the write
    // made on close.
    run_for(runner, 4s);
    runner.loop().post(msg::SaveAndClose{false});
    runner.settle(60s);
    count_writes();
    std::printf(
        "%-14s %4zu requests in %.1f s, megadatabase.json replaced %zu times (close included), %.2f s CPU\n",
        "cache writes", asked, crawl, writes, cpu_seconds() - cpu);
    ::close(watch);
}

}  // namespace

int main(int argc, char** argv) {
    // The argument is in milliseconds and is converted to seconds; text that strtod cannot read
    // gives 0.
    const double delay = (argc > 1 ? std::strtod(argv[1], nullptr) : 100) / 1000;
    bench::ScratchFolder scratch;
    std::printf("server answers after %.0f ms\n", delay * 1000);
    quick_moves(scratch, delay);
    after_429(scratch, delay);
    cache_writes(scratch, delay);
    return 0;
}
