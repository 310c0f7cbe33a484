// What the runtime's loop costs around each message with a full App: the error boundary's copy of
// the last good state, the comparison that decides whether the view pass runs, and the view pass
// itself (view + lower, without Qt), for a message that changes nothing (a pointer move, a key
// release) and for one that changes a field (a resize). The App holds 3,000 games in each of its
// two game lists and 3,000 puzzles; a copy and a comparison also with a 300-ply game in its history.
// Then one message with a PGN file of 1, 10, 50 and 100 MB opened by "Open File". Last, how long
// closing the loop takes with long jobs running and queued.
//     loop-bench [MESSAGES]

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/update.h"
#include "app/view.h"
#include "chess/san.h"
#include "runtime/headless.h"
#include "runtime/loop.h"
#include "support/bench_support.h"
#include "ui/lower.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velmora;

std::vector<PgnGame> games(std::size_t count) {
    std::vector<PgnGame> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        PgnGame& g = out[i];
        g.white = "White player " + std::to_string(i);
        g.black = "Black player " + std::to_string(i);
        g.result = "1-0";
        g.date = "2024.01.01";
        for (int ply = 0; ply < 80; ++ply) {
            g.moves.push_back(ply % 2 ? "Nf6" : "Nf3");
            g.position_hashes.push_back(0x9d39247e33776d41ull * static_cast<unsigned>(ply + 1) + i);
        }
        g.comments[10] = "A comment on the opening.";
    }
    return out;
}

std::vector<Puzzle> puzzles(std::size_t count) {
    std::vector<Puzzle> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = Puzzle{"p" + std::to_string(i),
                        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                        "f3e5 c6e5 d2d4 e5c6",
                        1500,
                        75,
                        90,
                        1000,
                        "fork short",
                        "https://lichess.org/abc",
                        "Italian_Game"};
    }
    return out;
}

using bench::percentile;
using bench::time_each;

void print(const char* what, const std::vector<double>& ms) {
    std::printf("%-58s median %8.4f ms, p99 %8.4f ms\n", what, percentile(ms, 0.5), percentile(ms, 0.99));
}

void write_pgn(const fs::path& path, std::size_t bytes) {
    std::string game =
        "[Event \"Club game\"]\n[White \"White player\"]\n[Black \"Black player\"]\n[Result \"1-0\"]\n\n";
    for (int move = 1; move <= 40; move += 2)
        game += std::to_string(move) + ". Nf3 Nf6 " + std::to_string(move + 1) + ". Ng1 Ng8 ";
    game += "1-0\n\n";
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += game.size()) out << game;
}

// A PGN file of `megabytes` opened with "Open File" (the message that opens it, then its answers),
// then one message that changes the state (a toolbar toggle: update + copy) and one that changes
// nothing (a pointer move: update + comparison), the view pass left out.
void opened_file_messages(const bench::ScratchFolder& scratch, int megabytes, int count) {
    const fs::path file = scratch.path() / "opened.pgn";
    const std::size_t bytes = static_cast<std::size_t>(megabytes) * 1'000'000;
    write_pgn(file, bytes);

    runtime::FakeHost host;
    runtime::Loop<App, Message> loop(bench::booted_app(scratch), {update, {}}, host.host(), [] {});
    loop.turn({});
    const auto start = Clock::now();
    loop.post(msg::PgnFileChosen{file.string()});
    loop.turn({});
    const double open_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    while (!loop.idle()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loop.turn({});
    }
    if (loop.state().loaded_games.empty()) std::abort();

    char what[100];
    std::snprintf(what, sizeof what, "%d MB opened: the Open File message itself", megabytes);
    std::printf("%-58s %8.4f ms\n", what, open_ms);
    std::snprintf(what, sizeof what, "%d MB opened: toolbar toggle (update + copy)", megabytes);
    print(what, time_each(count, [&](int) {
              loop.post(msg::TogglePanel{});
              loop.turn({});
          }));
    std::snprintf(what, sizeof what, "%d MB opened: pointer move (update + comparison)", megabytes);
    print(what, time_each(count, [&](int i) {
              loop.post(msg::EventOccurred{runtime::event::PointerMoved{float(i % 500), 10.0f}});
              loop.turn({});
          }));
    loop.shutdown();
    fs::remove(file);
}

// Up to `plies` moves from the start, each the (ply % n)-th legal one, with their SAN, English
// moves, evaluations and a review label each, as a reviewed game holds them.
void play_long_game(App& app, int plies) {
    chess::Position pos = chess::Position::startpos();
    for (int ply = 0; ply < plies; ++ply) {
        const chess::MoveList moves = pos.legal_moves();
        if (moves.empty()) break;
        const chess::Move move = moves[static_cast<std::size_t>(ply) % moves.size()];
        const std::string san = chess::to_san(pos, move);
        pos.make_move(move);
        app.game.position_history.edit().push_back(pos);
        app.game.san_moves.edit().push_back(san);
        app.game.english_moves.edit().push_back(san);
        app.game.evals.edit().push_back(0.25f * static_cast<float>(ply % 7));
        app.game.review_labels.edit()[static_cast<std::size_t>(ply)] = "Good Move";
    }
    app.game.board = pos;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    const bench::ScratchFolder scratch;
    scratch.link(fs::path(VELMORA_SOURCE_DIR) / "resources" / "translations", "translations");

    App app = bench::booted_app(scratch);
    app.pgn_db_games = games(3000);
    app.loaded_games = *app.pgn_db_games;
    app.puzzles = puzzles(3000);

    // The big collections as plain values: what a copy of App would cost without shared storage.
    const std::vector<PgnGame> plain_games = *app.pgn_db_games;
    const std::vector<Puzzle> plain_puzzles = *app.puzzles;
    const auto plain_names = *app.opening_names;
    print("copy of the collections as plain values", time_each(std::max(1, count / 20), [&](int) {
              auto a = plain_games, b = plain_games;
              auto c = plain_puzzles;
              auto d = plain_names;
              if (a.size() + b.size() + c.size() + d.size() == 0) std::abort();
          }));
    print("copy of App (collections shared)", time_each(count, [&](int) {
              App copy = app;
              if (copy.loaded_games.size() != 3000) std::abort();
          }));
    print("comparison of two equal copies of App", time_each(count, [&](int) {
              static const App copy = app;
              if (!(copy == app)) std::abort();
          }));

    // A long reviewed game: its lines are shared, so the copy and the comparison stay as above.
    {
        App long_game = app;
        play_long_game(long_game, 300);
        print("copy of App with a 300-ply game", time_each(count, [&](int) {
                  App copy = long_game;
                  if (copy.game.position_history.size() < 2) std::abort();
              }));
        print("comparison of two equal copies of App with a 300-ply game", time_each(count, [&](int) {
                  static const App copy = long_game;
                  if (!(copy == long_game)) std::abort();
              }));
    }

    runtime::FakeHost host;
    runtime::Loop<App, Message> loop(std::move(app), {update, {}}, host.host(), [] {});
    int views = 0;
    const std::function<void(const App&)> show = [&](const App& a) {
        const auto root = ui::lower(view(a), [](Message) {});
        ++views;
    };
    loop.turn(show);

    using namespace runtime::event;
    auto message = [](int i) -> Message {
        Message m(std::in_place_type<msg::EventOccurred>);
        auto& event = std::get<msg::EventOccurred>(m).event;
        if (i % 2)
            event = PointerMoved{float(i % 500), 10.0f};
        else
            event = KeyReleased{Key::Left};
        return m;
    };
    print("unchanged state: update + comparison, view skipped", time_each(count, [&](int i) {
              loop.post(message(i));
              loop.turn(show);
          }));
    const int skipped_views = views;
    print("unchanged state, view pass forced (as every message was)", time_each(count, [&](int i) {
              loop.post_from_view(message(i));
              loop.turn(show);
          }));
    print("changed state: update + copy + view pass", time_each(count, [&](int i) {
              loop.post(msg::EventOccurred{Resized{800.0f + float(i % 2), 600}});
              loop.turn(show);
          }));
    std::printf("view passes for %d unchanged messages: %d\n", count, skipped_views - 1);
    loop.shutdown();

    for (const int megabytes : {1, 10, 50, 100})
        opened_file_messages(scratch, megabytes, std::max(1, count / 20));

    // Closing while every pool thread runs a 1.5 s job (waiting with its stop token) and ten more
    // such jobs wait for a thread.
    {
        runtime::Loop<int, int> small(0, {[](int&, int) { return runtime::Task<int>::none(); }, {}},
                                      host.host(), [] {});
        const std::size_t jobs = small.pool_size() + 10;
        for (std::size_t i = 0; i < jobs; ++i) {
            small.start(runtime::Task<int>::job(
                [](std::stop_token stop) {
                    std::mutex m;
                    std::condition_variable_any cv;
                    std::unique_lock lock(m);
                    cv.wait_for(lock, stop, std::chrono::milliseconds(1500), [] { return false; });
                    return 1;
                },
                0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto start = Clock::now();
        small.shutdown();
        std::printf("closing with %zu jobs of 1.5 s running or queued: %.1f ms\n", jobs,
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return 0;
}
