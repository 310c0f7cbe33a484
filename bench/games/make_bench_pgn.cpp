// make-bench-pgn: a collection of stockfish self-play games shaped like real PGN, for the parser
// benchmark: a third are online games with a clock comment on every move, the rest annotated games
// with glyphs, NAGs, an evaluation comment now and then and side lines.
//     make-bench-pgn GAMES SEED NODES THREADS OUT [ENGINE]
// Each game opens with a few random moves, then stockfish plays both sides at NODES nodes a move
// with two lines, until a side resigns, the game is drawn or it ends on the board.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chess/polyglot.h"
#include "chess/position.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "runtime/process.h"

namespace {

using namespace velmora;
using namespace std::chrono_literals;

// One engine variation: its score and its principal variation as UCI moves.
struct Line {
    int score = 0;  // centipawns for the side to move; mates as ±30000
    std::vector<std::string> pv;
};

struct Engine {
    runtime::Child child;

    // Reads lines, each with a 10 s wait, until one starts with `prefix`, and returns it; lines
    // before it go into `lines` if given. Returns nullopt as soon as read_line yields no line.
    std::optional<std::string> wait_for(std::string_view prefix, std::vector<std::string>* lines = nullptr) {
        for (;;) {
            auto line = child.read_line(10s);
            if (!line) return std::nullopt;
            if (line->starts_with(prefix)) return line;
            if (lines) lines->push_back(*line);
        }
    }

    // The two best lines of the position after `moves`.
    std::vector<Line> think(const std::string& moves, int nodes) {
        // The whole game is sent from the start position each time; `moves` ends with a space
        // after its last move.
        child.write_line("position startpos moves " + moves);
        child.write_line("go nodes " + std::to_string(nodes));
        std::vector<std::string> info;
        if (!wait_for("bestmove", &info)) return {};
        // Slot 0 holds multipv 1 and slot 1 holds multipv 2; a later info line for the same slot
        // overwrites an earlier one, so the last one reported before bestmove is kept.
        std::vector<Line> lines(2);
        for (const std::string& text : info) {
            std::istringstream in(text);
            std::string word;
            // An info line without "multipv" counts as the first line.
            int multipv = 1;
            Line line;
            bool has_pv = false;
            while (in >> word) {
                if (word == "multipv") {
                    in >> multipv;
                } else if (word == "cp") {
                    in >> line.score;
                } else if (word == "mate") {
                    int n = 0;
                    in >> n;
                    // Mates are folded into the centipawn scale, the quicker the larger: mate 3
                    // gives 29997, mate -2 gives -29998.
                    line.score = n > 0 ? 30000 - n : -30000 - n;
                } else if (word == "pv") {
                    has_pv = true;
                    while (in >> word) line.pv.push_back(word);
                }
            }
            // Only info lines that carry a pv are stored, so lines such as "info string" leave the
            // slots untouched.
            if (has_pv && multipv >= 1 && multipv <= 2) lines[std::size_t(multipv - 1)] = std::move(line);
        }
        // Without a second variation only one Line is returned; the first may still have an empty
        // pv, which play_game checks for.
        if (lines[1].pv.empty()) lines.pop_back();
        return lines;
    }
};

// Runs the UCI handshake: "uci" until "uciok", then one thread and two variations, then "isready"
// until "readyok". Returns nullopt if the spawn fails or either reply does not arrive.
std::optional<Engine> start_engine(const std::string& path) {
    auto spawned = runtime::spawn(path, {});
    if (!spawned.child) return std::nullopt;
    Engine e{std::move(*spawned.child)};
    e.child.set_stop_lines({"quit"});
    e.child.write_line("uci");
    if (!e.wait_for("uciok")) return std::nullopt;
    e.child.write_line("setoption name Threads value 1");
    e.child.write_line("setoption name MultiPV value 2");
    e.child.write_line("isready");
    if (!e.wait_for("readyok")) return std::nullopt;
    return e;
}

// Centipawns as signed pawns with two decimals, e.g. 35 gives "+0.35" and -120 gives "-1.20".
std::string pawns(int cp) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", cp / 100.0);
    return text;
}

// Up to `count` moves of a line as SAN with move numbers, from `pos`.
std::string side_line(chess::Position pos, const std::vector<std::string>& pv, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < pv.size() && i < count; ++i) {
        const auto move = chess::parse_uci(pos, pv[i]);
        if (!move) break;
        const bool white = pos.side_to_move() == chess::Color::White;
        // A White move gets "N. "; a Black move gets a number only when it opens the line, e.g.
        // from Black's move 12: "12... Nf6 13. Bg5 Be7".
        if (white || i == 0) out += std::to_string(pos.fullmove_number()) + (white ? ". " : "... ");
        out += chess::to_san(pos, *move) + ' ';
        pos.make_move(*move);
    }
    // Drops the trailing space; a pv whose first move does not parse gives an empty string.
    if (!out.empty()) out.pop_back();
    return out;
}

std::string play_game(Engine& engine, std::mt19937_64& rng, int index, int nodes) {
    static constexpr const char* kNames[] = {"Carlsen, Magnus", "Nakamura, Hikaru",  "Caruana, Fabiano",
                                             "Ding, Liren",     "Firouzja, Alireza", "Giri, Anish",
                                             "So, Wesley",      "Aronian, Levon",    "Rapport, Richard"};
    chess::Position pos;
    std::string uci_moves, movetext;
    // Counts occurrences of each position key, starting with the initial position, to find a third
    // repetition.
    std::map<std::uint64_t, int> seen{{chess::position_key(pos), 1}};
    // Between 2 and 7 opening plies are chosen at random before the engine plays.
    const int random_plies = 2 + int(rng() % 6);
    std::string result = "1/2-1/2";
    int last_score = 0;
    int quiet_plies = 0;
    const bool online = rng() % 3 == 0;
    // A game lasts at most 240 plies.
    for (int ply = 0; ply < 240; ++ply) {
        if (pos.status() == chess::GameStatus::Checkmate) {
            result = pos.side_to_move() == chess::Color::White ? "0-1" : "1-0";
            break;
        }
        // Stalemate, any other non-Ongoing status and the fifty-move count (100 half-moves) end
        // the game with the default draw result.
        if (pos.status() != chess::GameStatus::Ongoing || pos.halfmove_clock() >= 100) break;
        std::optional<chess::Move> move;
        std::vector<Line> lines;
        if (ply < random_plies) {
            const auto legal = pos.legal_moves();
            move = legal[rng() % legal.size()];
        } else {
            lines = engine.think(uci_moves, nodes);
            if (lines.empty() || lines[0].pv.empty()) break;
            move = chess::parse_uci(pos, lines[0].pv[0]);
            if (!move) break;
            // Resignations and agreed draws, so games run about as long as real ones.
            const int score = lines[0].score;
            // Scores are for the side to move, so that side resigns: White to move at -500 gives
            // "0-1".
            if (score < -450) {
                result = pos.side_to_move() == chess::Color::White ? "0-1" : "1-0";
                break;
            }
            // Counts consecutive engine plies with |score| below 25; after ply 50, six in a row
            // end the game as an agreed draw.
            quiet_plies = std::abs(score) < 25 ? quiet_plies + 1 : 0;
            if (ply > 50 && quiet_plies >= 6) break;
        }
        const bool white = pos.side_to_move() == chess::Color::White;
        if (white) movetext += std::to_string(pos.fullmove_number()) + ". ";
        std::string san = chess::to_san(pos, *move);
        if (!lines.empty()) {
            const int score = lines[0].score;
            // last_score is the previous mover's score, i.e. minus this mover's score before; last
            // 40 and now 200 gives 240, so "!". It stays 0 until the first engine move.
            const int swing = score + last_score;  // the mover's gain over the previous evaluation
            if (swing > 150)
                san += "!";
            else if (swing < -150)
                san += "?";
            else if (rng() % 9 == 0)
                san += rng() % 2 ? "!?" : "?!";
            movetext += san;
            if (online) {
                // An online game: a clock comment on every move.
                movetext += " { [%clk 0:0" + std::to_string(rng() % 10) + ":" +
                            std::to_string(10 + rng() % 50) + "] }";
            } else {
                // An annotated game: NAGs, an evaluation now and then, side lines from the second line.
                if (rng() % 7 == 0) movetext += " $" + std::to_string(1 + rng() % 6);
                // The comment shows the score from White's side, e.g. Black to move at +35 gives
                // "-0.35/12".
                if (rng() % 10 == 0) movetext += " { " + pawns(white ? score : -score) + "/12 }";
                // The side line is the engine's second variation, 2 to 6 moves long, written from
                // the position before the move is played.
                if (lines.size() > 1 && rng() % 8 == 0)
                    movetext += " (" + side_line(pos, lines[1].pv, 2 + rng() % 5) + ")";
            }
            last_score = score;
        } else {
            movetext += san;
        }
        movetext += ' ';
        // The UCI list grows with every ply, random ones included, so the next think call sees the
        // whole game.
        uci_moves += chess::to_uci(*move) + ' ';
        pos.make_move(*move);
        // The third occurrence of a position ends the game, keeping the draw result.
        if (++seen[chess::position_key(pos)] >= 3) break;
        // At the 240th ply the game is decided from the last mover's score: above 300 the mover
        // wins, below -300 it loses, otherwise a draw.
        if (ply == 239)
            result = last_score > 300    ? (white ? "1-0" : "0-1")
                     : last_score < -300 ? (white ? "0-1" : "1-0")
                                         : "1/2-1/2";
    }
    const char* white_name = kNames[rng() % std::size(kNames)];
    const char* black_name = kNames[rng() % std::size(kNames)];
    std::ostringstream out;
    out << "[Event \"Velmora self-play\"]\n[Site \"Stockfish\"]\n[Date \"20" << 10 + rng() % 15 << "."
        << 1 + rng() % 9 << ".1" << rng() % 9 << "\"]\n[Round \"" << index << "\"]\n[White \"" << white_name
        << "\"]\n[Black \"" << black_name << "\"]\n[Result \"" << result << "\"]\n[WhiteElo \""
        << 2500 + rng() % 350 << "\"]\n[BlackElo \"" << 2500 + rng() % 350 << "\"]\n[ECO \"A00\"]\n\n";
    // Lines of at most 80 characters, as exports wrap them.
    std::size_t column = 0;
    // The result is appended as the last word, so it is wrapped with the moves.
    std::istringstream words(movetext + result);
    for (std::string word; words >> word;) {
        // A word that would take the line past 80 characters starts a new line; a word longer than
        // 80 still stands alone on its line.
        if (column > 0 && column + 1 + word.size() > 80) {
            out << '\n';
            column = 0;
        } else if (column > 0) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
    }
    out << "\n\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: make-bench-pgn GAMES SEED NODES THREADS OUT [ENGINE]\n", stderr);
        return 2;
    }
    const int games = std::atoi(argv[1]);
    const unsigned long seed = std::strtoul(argv[2], nullptr, 10);
    const int nodes = std::atoi(argv[3]);
    const int threads = std::max(1, std::atoi(argv[4]));
    const std::string engine_path = argc > 6 ? argv[6] : "/usr/games/stockfish";

    // Each game is written to the slot of its own index, so the file lists games in index order
    // whichever thread played them.
    std::vector<std::string> texts(static_cast<std::size_t>(games));
    // Threads claim game indices from this shared counter, one at a time, until it reaches GAMES.
    std::atomic<int> next{0};
    // A thread that cannot start its engine sets this; the others stop claiming games, and the
    // file is not written.
    std::atomic<bool> failed{false};
    std::mutex print;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            auto engine = start_engine(engine_path);
            if (!engine) {
                failed = true;
                return;
            }
            for (int i = next++; i < games && !failed; i = next++) {
                // The random choices depend only on SEED and the game's index, not on which thread
                // plays the game.
                std::mt19937_64 rng(seed * 1000003 + std::uint64_t(i));
                texts[std::size_t(i)] = play_game(*engine, rng, i + 1, nodes);
                // Progress goes to stderr after every 100th game index, under the mutex so lines
                // from different threads do not mix.
                if ((i + 1) % 100 == 0) {
                    std::lock_guard lock(print);
                    std::fprintf(stderr, "%d games\n", i + 1);
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    if (failed) {
        std::fprintf(stderr, "make-bench-pgn: cannot run %s\n", engine_path.c_str());
        return 1;
    }
    // The file is written only after all threads have joined; a failed stream gives exit code 1.
    std::ofstream out(argv[5], std::ios::binary);
    for (const auto& text : texts) out << text;
    return out ? 0 : 1;
}
