// make-puzzle-file: writes a puzzle file shaped like the public one, for the scan benchmark.
// Positions come from random play, each with a line of legal moves; ids, ratings, themes, game
// addresses and opening tags vary row by row.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "chess/position.h"
#include "chess/uci.h"
#include "settings/enums.h"
#include "settings/themes.h"

namespace {

using namespace velmora;

// ROWS is optional; OUT is the only argument that is required.
constexpr const char* kUsage = "usage: make-puzzle-file OUT [ROWS]   (default 4500000 rows)\n";
// Written once as the first line; the columns of each row in main follow this order.
constexpr std::string_view kHeader =
    "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags,DailyDate\n";
// 62 symbols, used both as the digits of puzzle ids and as the letters of the game addresses.
constexpr std::string_view kIdLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLengthTags[] = {"oneMove", "short", "long", "veryLong"};
constexpr std::string_view kPhaseTags[] = {"opening", "middlegame", "endgame"};
constexpr std::string_view kEvalTags[] = {"advantage", "crushing", "equality", "mate"};

// A start position in FEN, its moves as space-separated UCI, and the full-move number that the
// row's game address is built from.
struct Line {
    std::string fen;
    std::string moves;
    int fullmove = 1;
};

// A position reached by random play and a line of 2 to 8 legal moves from it.
Line random_line(std::mt19937& random) {
    // Tries again until a line is found: a game that ends during the opening play, or a line
    // shorter than two moves, is thrown away.
    for (;;) {
        chess::Position pos;
        // Between 10 and 79 random plies are played before the line starts.
        const int plies = 10 + int(random() % 70);
        bool stuck = false;
        for (int i = 0; i < plies && !stuck; ++i) {
            const auto moves = pos.legal_moves();
            if (moves.empty())
                stuck = true;
            else
                pos.make_move(moves[random() % moves.size()]);
        }
        if (stuck) continue;
        // The FEN is taken before the line's moves are played, so the moves start from it.
        Line line{pos.to_fen(), {}, pos.fullmove_number()};
        // The line has 2, 4, 6 or 8 moves, and it stops early if the game ends.
        const int length = 2 + 2 * int(random() % 4);
        for (int i = 0; i < length; ++i) {
            const auto moves = pos.legal_moves();
            if (moves.empty()) break;
            const chess::Move m = moves[random() % moves.size()];
            if (!line.moves.empty()) line.moves += ' ';
            line.moves += chess::to_uci(m);
            pos.make_move(m);
        }
        // A UCI move is 4 or 5 characters, so at least 9 characters means at least two moves, for
        // example "e2e4 e7e5".
        if (line.moves.size() >= 9) return line;
    }
}

// Writes n in base 62, most significant digit on the left, padded with '0' to five characters; for
// example n = 63 = 1*62 + 1 gives "00011", and n = 0 gives "00000".
std::string puzzle_id(unsigned long long n) {
    std::string id(5, '0');
    for (int i = 4; i >= 0 && n > 0; --i, n /= kIdLetters.size()) id[i] = kIdLetters[n % kIdLetters.size()];
    return id;
}

// Builds one evaluation tag, one to three tactic keys (which may repeat), one length tag and one
// phase tag, separated by spaces.
std::string themes(std::mt19937& random) {
    const auto all = all_puzzle_themes();
    std::string out(kEvalTags[random() % 4]);
    const int tactics = 1 + int(random() % 3);
    for (int i = 0; i < tactics; ++i) {
        // 1..59: the tactical and mate keys; the phase and length tags come below.
        out += ' ';
        out += puzzle_theme_key(all[1 + random() % 59]);
    }
    out += ' ';
    out += kLengthTags[random() % 4];
    out += ' ';
    out += kPhaseTags[random() % 3];
    return out;
}

// Empty for a third of the rows, as in the public file; else a family and one of its variations.
std::string opening_tags(std::mt19937& random) {
    if (random() % 3 == 0) return "";
    const auto families = all_opening_families();
    // Entry 0 of the families is never chosen, nor entry 0 of the variations; a variation name is
    // added only when the family has one past entry 0.
    const OpeningFamily family = families[1 + random() % (families.size() - 1)];
    std::string out(opening_tag_name(family));
    const auto variations = family_variations(family);
    if (variations.size() > 1) {
        out += ' ';
        out += variations[1 + random() % (variations.size() - 1)].name;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    unsigned long long rows = 4500000;
    if (argc == 3) {
        const std::string_view text = argv[2];
        // On text that does not parse, the usage text is printed and the tool exits 2.
        if (std::from_chars(text.data(), text.data() + text.size(), rows).ec != std::errc{}) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Opened in binary mode, so the '\n' row ends are written as they are.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // A fixed seed makes the generator give the same sequence on every run.
    std::mt19937 random(20240101);
    std::vector<Line> lines;
    // 20000 lines are made once and the rows draw from them at random, so random play is not
    // repeated for each of the millions of rows.
    for (int i = 0; i < 20000; ++i) lines.push_back(random_line(random));
    // Each rating is drawn from this distribution and then clamped to 400..3300 below.
    std::normal_distribution<double> rating(1550, 500);

    std::string text(kHeader);
    for (unsigned long long n = 0; n < rows; ++n) {
        const Line& line = lines[random() % lines.size()];
        // The game address has 8 random letters, an optional "/black", and a fragment of
        // 2*fullmove or one more; for example full move 12 gives #24 or #25.
        std::string url = "https://lichess.org/";
        for (int i = 0; i < 8; ++i) url += kIdLetters[random() % kIdLetters.size()];
        if (random() % 2) url += "/black";
        url += '#';
        url += std::to_string(2 * line.fullmove + int(random() % 2));
        const int r = std::clamp(int(rating(random)), 400, 3300);
        // The columns follow kHeader: rating deviation 74..113, popularity -30..99, plays
        // 0..59999, and a daily date only on every 1500th row.
        text += puzzle_id(n) + ',' + line.fen + ',' + line.moves + ',' + std::to_string(r) + ',' +
                std::to_string(74 + random() % 40) + ',' + std::to_string(int(random() % 130) - 30) + ',' +
                std::to_string(random() % 60000) + ',' + themes(random) + ',' + url + ',' +
                opening_tags(random) + ',' + (n % 1500 == 0 ? "2024-05-01" : "") + '\n';
        // The text is written out once it passes 1 MiB, so memory stays bounded however many rows
        // are asked for.
        if (text.size() > (1 << 20)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    // Writes what is left; with zero rows this is the header alone.
    std::fwrite(text.data(), 1, text.size(), out);
    // fclose is checked because an error in a buffered write may first show up when the file is
    // closed.
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
