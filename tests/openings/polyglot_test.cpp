/*
 * Tests the Polyglot opening-book reader. look_up_book and get_book_moves read 16-byte entries
 * from a book file, find the run of entries whose key equals the position's Polyglot key, and give
 * the moves in UCI form with their weights. The BookLookupTest fixture writes numbered book files
 * into a temporary folder, and each lookup's count of reads is held to read_bound, the cost of a
 * binary search plus the run. Other tests cover cut, absent, damaged and unordered files, ordering
 * by weight, castling and promotion coding, and, when the polyglot tool is installed, books it
 * builds from sample games.
 */
#include "openings/polyglot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chess/polyglot.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "support/app_fixtures.h"
#include "support/polyglot_books.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using chess::Position;
using test::book_bytes;
using test::move_bits;
using test::write_file;

using test::read_file;

// The most entries a lookup may read: the binary search, then the run and one entry on each side.
int read_bound(std::int64_t entries, std::size_t run) {
    // bit_width gives 3 for 5 entries, 4 for 12, and 0 for an empty book.
    const int search = std::bit_width(std::uint64_t(entries));  // floor(log2 n) + 1
    // With no run, only the search counts. A run of r entries adds r-1 further reads plus one
    // neighbour on each side, so 12 entries with a run of 3 allow 4+2+2 = 8.
    return run == 0 ? search : search + int(run) - 1 + 2;
}

class BookLookupTest : public ::testing::Test {
  protected:
    // Each call writes a new name (book0.bin, book1.bin, ...), so books within one test never
    // overwrite each other; tail adds raw bytes after the entries.
    fs::path book(const std::vector<PolyglotEntry>& entries, const std::string& tail = "") {
        const fs::path path = folder.path() / ("book" + std::to_string(next++) + ".bin");
        write_file(path, book_bytes(entries) + tail);
        return path;
    }

    test::TempFolder folder;
    int next = 0;
    const Position start = Position::startpos();
    const std::uint64_t start_key = chess::polyglot_key(Position::startpos());
};

TEST_F(BookLookupTest, OnlyWholeEntriesCount) {
    // One entry for the start position with weight 7; its last field is 0 throughout these tests.
    const std::string entry = book_bytes({{start_key, move_bits("e2e4"), 7, 0}});
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<BookMove> moves;
    };
    // Only whole 16-byte entries are read: 15 bytes give nothing, and any bytes past the last
    // whole entry are ignored.
    const Case cases[] = {
        {"empty file", "", {}},
        {"15 bytes", entry.substr(0, 15), {}},
        {"16 bytes", entry, {{"e2e4", 7}}},
        {"17 bytes: the last byte is ignored", entry + "\x01", {{"e2e4", 7}}},
        {"31 bytes", entry + entry.substr(0, 15), {{"e2e4", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder.path() / "sized.bin";
        write_file(path, c.bytes);
        EXPECT_EQ(get_book_moves(start, path), c.moves);
    }
}

// Every run position in books of 1 to 12 entries: the walk back stops at the first entry, the
// gathering after the last, and nothing outside the run is taken.
TEST_F(BookLookupTest, GathersTheWholeRunWhereverItStands) {
    for (int n = 1; n <= 12; ++n) {
        for (int first = 0; first < n; ++first) {
            for (int last = first; last < n; ++last) {
                SCOPED_TRACE(testing::Message() << n << " entries, run " << first << "-" << last);
                std::vector<PolyglotEntry> entries;
                std::vector<BookMove> expected;
                for (int i = 0; i < n; ++i) {
                    const bool in_run = i >= first && i <= last;
                    // Keys below the run come before it and keys above it after it, so the file
                    // stays sorted by key as the binary search needs. For i < first, start_key -
                    // 100 + i stays below start_key because i < 12.
                    const std::uint64_t key = in_run      ? start_key
                                              : i < first ? start_key - 100 + std::uint64_t(i)
                                                          : start_key + std::uint64_t(i);
                    // One weight throughout, so the run must keep its file order.
                    const std::uint16_t move = std::uint16_t(i + 1);
                    entries.push_back({key, move, 5, 0});
                    // book_move_uci turns the raw move bits into the same UCI text the lookup
                    // gives.
                    if (in_run) expected.push_back({book_move_uci(start, move), 5});
                }
                const BookLookup lookup = look_up_book(start, book(entries));
                EXPECT_EQ(lookup.moves, expected);
                EXPECT_LE(lookup.reads, read_bound(n, expected.size()));
            }
        }
    }
}

TEST_F(BookLookupTest, AbsentKeysGiveNoMoves) {
    // Keys sit on both sides of the start key but none equal it, so the search ends with no run
    // and within the search bound alone.
    const std::vector<PolyglotEntry> entries = {{start_key - 2, move_bits("e2e4"), 1, 0},
                                                {start_key - 1, move_bits("d2d4"), 1, 0},
                                                {start_key + 1, move_bits("c2c4"), 1, 0},
                                                {start_key + 2, move_bits("g1f3"), 1, 0},
                                                {start_key + 3, move_bits("b1c3"), 1, 0}};
    const BookLookup lookup = look_up_book(start, book(entries));
    EXPECT_TRUE(lookup.moves.empty());
    EXPECT_LE(lookup.reads, read_bound(5, 0));
    // An empty book file gives no moves.
    EXPECT_TRUE(get_book_moves(start, book({})).empty());
}

TEST_F(BookLookupTest, HeaviestFirstEqualWeightsInFileOrderDuplicatesKept) {
    const fs::path path = book({{start_key, move_bits("e2e4"), 10, 0},
                                {start_key, move_bits("d2d4"), 30, 0},
                                {start_key, move_bits("c2c4"), 10, 0},
                                {start_key, move_bits("e2e4"), 10, 0},
                                {start_key, move_bits("g1f3"), 0, 0},
                                {start_key, move_bits("b1c3"), 65535, 0}});
    // Moves come heaviest first. The three weight-10 entries keep their file order with the
    // duplicate e2e4 kept, and weights 0 and 65535 are both taken.
    const std::vector<BookMove> expected = {{"b1c3", 65535}, {"d2d4", 30}, {"e2e4", 10},
                                            {"c2c4", 10},    {"e2e4", 10}, {"g1f3", 0}};
    EXPECT_EQ(get_book_moves(start, path), expected);
}

TEST_F(BookLookupTest, CastlingIsRewrittenOnlyForAKingOnE1OrE8) {
    struct Case {
        const char* name;
        const char* fen;
        const char* stored;
        const char* uci;
    };
    // Polyglot stores castling as the king moving onto its own rook (e1h1). Only a king on e1 or
    // e8 is rewritten to its two-square move, while a rook or a king on another square keeps the
    // stored squares.
    const Case cases[] = {
        {"white short", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1g1"},
        {"white long", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "e1c1"},
        {"black short", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "e8g8"},
        {"black long", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "e8c8"},
        {"a king's ordinary step", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "e1f1"},
        {"a rook from e1 to h1", "3k4/8/8/8/8/8/8/K3R3 w - - 0 1", "e1h1", "e1h1"},
        {"a rook from e8 to a8", "4r2k/8/8/8/8/8/8/3K4 b - - 0 1", "e8a8", "e8a8"},
        {"a rook from h1 to h8", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8", "h1h8"},
        {"a king elsewhere", "4k3/8/8/8/8/8/8/3K3R w - - 0 1", "d1h1", "d1h1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position pos = test::position(c.fen);
        const fs::path path = book({{chess::polyglot_key(pos), move_bits(c.stored), 1, 0}});
        EXPECT_EQ(get_book_moves(pos, path), (std::vector<BookMove>{{c.uci, 1}}));
    }
}

TEST_F(BookLookupTest, PromotionLetters) {
    const Position pos = test::position("8/6P1/8/8/8/8/k7/4K3 w - - 0 1");
    // Indexed by the promotion value: 1 to 4 give n, b, r, q, and 0 and 5 to 7 give no letter.
    const char* const expected[] = {"g7g8", "g7g8n", "g7g8b", "g7g8r", "g7g8q", "g7g8", "g7g8", "g7g8"};
    for (int value = 0; value < 8; ++value) {
        // Setting bit 15 must not change the decoded move.
        for (int top_bit : {0, 0x8000}) {
            SCOPED_TRACE(testing::Message() << "promotion value " << value << ", bit 15 " << (top_bit != 0));
            const auto move = std::uint16_t(move_bits("g7g8", value) | top_bit);
            const fs::path path = book({{chess::polyglot_key(pos), move, 3, 0}});
            EXPECT_EQ(get_book_moves(pos, path), (std::vector<BookMove>{{expected[value], 3}}));
        }
    }
}

TEST_F(BookLookupTest, UnreadableBooksGiveNoMoves) {
    const fs::path deleted = book({{start_key, move_bits("e2e4"), 1, 0}});
    ASSERT_EQ(get_book_moves(start, deleted).size(), 1u);
    fs::remove(deleted);
    // A deleted file, a folder and an empty path each give an empty list rather than failing.
    EXPECT_TRUE(get_book_moves(start, deleted).empty());
    EXPECT_TRUE(get_book_moves(start, folder.path()).empty()) << "a folder";
    EXPECT_TRUE(get_book_moves(start, "").empty());
}

// Damaged books: whatever the bytes, the lookup ends, reads within its bound and gives only moves of
// entries that hold the position's key.
TEST_F(BookLookupTest, DamagedBooks) {
    // A fixed seed keeps the damaged books and the random positions the same on each run.
    std::mt19937_64 rng(7);
    std::vector<PolyglotEntry> shuffled;
    for (int i = 0; i < 200; ++i)
        shuffled.push_back({i % 9 == 0 ? start_key : rng(), std::uint16_t(rng()), std::uint16_t(rng()), 0});
    std::string noise;
    // 4096 + 9 bytes leaves 9 bytes past the last whole entry.
    for (int i = 0; i < 4096 + 9; ++i) noise += char(rng() & 0xFF);
    const std::string pgn = "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n";

    std::vector<Position> positions = {start};
    for (int i = 0; i < 50; ++i) {
        Position pos = positions.back();
        const chess::MoveList moves = pos.legal_moves();
        // The random walk stops early at a position with no legal moves.
        if (moves.size() == 0) break;
        pos.make_move(moves[rng() % moves.size()]);
        positions.push_back(pos);
    }

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"entries out of order", book_bytes(shuffled)},
        {"random bytes", noise},
        {"a PGN file", pgn},
        {"every entry the same key", book_bytes(std::vector<PolyglotEntry>(300, {start_key, 0xFFFF, 1, 0}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder.path() / "damaged.bin";
        write_file(path, c.bytes);
        // The bound uses whole entries only, matching how the reader counts them.
        const std::int64_t entries = std::int64_t(c.bytes.size()) / 16;
        for (const Position& pos : positions) {
            const BookLookup lookup = look_up_book(pos, path);
            EXPECT_LE(lookup.reads, read_bound(entries, lookup.moves.size()));
            for (const BookMove& m : lookup.moves)
                EXPECT_TRUE(m.uci.size() == 4 || m.uci.size() == 5) << m.uci;
        }
    }
    write_file(folder.path() / "damaged.bin", book_bytes(shuffled));
    // Every move found in the unordered book must come from some entry with the start key and the
    // same move and weight. Finding all such entries is not required.
    for (const BookMove& m : get_book_moves(start, folder.path() / "damaged.bin")) {
        const bool stored = std::any_of(shuffled.begin(), shuffled.end(), [&](const PolyglotEntry& e) {
            return e.key == start_key && book_move_uci(start, e.move) == m.uci && e.weight == m.weight;
        });
        EXPECT_TRUE(stored) << m.uci;
    }
}

// Books built by the polyglot tool from games written here.

struct Game {
    std::vector<const char*> moves;  // SAN
    const char* result;
};

const std::vector<Game>& sample_games() {
    // Built once and shared by sample_pgn and expected_weights, so both read the same games.
    static const std::vector<Game> games = {
        // White castles short, Black long; a win.
        {{"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "d6", "d3", "Bg4", "Nc3", "Qd7", "Be3", "O-O-O"},
         "1-0"},
        // White castles long, Black short; a loss.
        {{"d4", "d5", "Nc3", "Nf6", "Bf4", "e6", "Qd2", "Be7", "O-O-O", "O-O"}, "0-1"},
        // A promotion to a queen; a draw.
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Bd7", "bxa8=Q", "Qc7"}, "1/2-1/2"},
        // The same line promoting to a knight; a win.
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Bd7", "bxa8=N"}, "1-0"},
        // An en-passant capture; a draw.
        {{"d4", "e6", "d5", "c5", "dxc6", "bxc6"}, "1/2-1/2"},
    };
    return games;
}

std::string sample_pgn() {
    std::string pgn;
    int round = 1;
    for (const Game& game : sample_games()) {
        pgn +=
            "[Event \"Sample\"]\n[Round \"" + std::to_string(round++) + "\"]\n[White \"A\"]\n[Black \"B\"]\n";
        pgn += std::string("[Result \"") + game.result + "\"]\n\n";
        for (std::size_t i = 0; i < game.moves.size(); ++i) {
            // A move number goes before each White move: ply i gets number i/2+1.
            if (i % 2 == 0) pgn += std::to_string(i / 2 + 1) + ". ";
            pgn += std::string(game.moves[i]) + " ";
        }
        pgn += std::string(game.result) + "\n\n";
    }
    return pgn;
}

// What the tool stores: per position and move, 2 for each win and 1 for each draw of the side that
// played it; moves that only lost are left out.
std::map<std::uint64_t, std::map<std::string, int>> expected_weights() {
    std::map<std::uint64_t, std::map<std::string, int>> weights;
    for (const Game& game : sample_games()) {
        const std::string result = game.result;
        // A win counts 2 and a draw 1 for White, and Black's score is 2 minus White's.
        const int white_score = result == "1-0" ? 2 : result == "0-1" ? 0 : 1;
        Position pos;
        for (std::size_t ply = 0; ply < game.moves.size(); ++ply) {
            const auto move = chess::parse_san(pos, game.moves[ply]);
            EXPECT_TRUE(move) << game.moves[ply];
            if (!move) break;
            weights[chess::polyglot_key(pos)][chess::to_uci(*move)] +=
                ply % 2 == 0 ? white_score : 2 - white_score;
            pos.make_move(*move);
        }
    }
    // A move whose total is 0 only lost, so it is dropped; a move that lost once but scored
    // elsewhere keeps its positive total.
    for (auto& [key, moves] : weights) std::erase_if(moves, [](const auto& m) { return m.second == 0; });
    return weights;
}

TEST(PolyglotBooks, MovesAndWeightsAreTheOnesTheGamesImply) {
    const fs::path tool = "/usr/games/polyglot";
    if (!fs::exists(tool)) GTEST_SKIP() << "polyglot is not installed (scripts/install-deps installs it)";
    test::TempFolder folder;
    const fs::path pgn = folder.path() / "games.pgn";
    const fs::path bin = folder.path() / "games.bin";
    write_file(pgn, sample_pgn());
    // -min-game 1 keeps moves played in a single game, so every sample move can enter the book.
    const std::string command = tool.string() + " make-book -min-game 1 -pgn '" + pgn.string() + "' -bin '" +
                                bin.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // From the start: e4 scores 2 in game 1, 1 in game 3 and 2 in game 4, giving 5. d4 scores 0 in
    // the loss and 1 in the draw, giving 1.
    EXPECT_EQ(get_book_moves(Position::startpos(), bin), (std::vector<BookMove>{{"e2e4", 5}, {"d2d4", 1}}));
    EXPECT_EQ(get_book_moves(test::after_san({"e4"}), bin), (std::vector<BookMove>{{"d7d5", 1}}))
        << "e5 only lost";

    const auto weights = expected_weights();
    const std::string whole = read_file(bin);
    // The tool writes only whole entries, one for each position and move with a positive weight.
    ASSERT_EQ(whole.size() % 16, 0u);
    std::size_t expected_entries = 0;
    for (const auto& [key, moves] : weights) expected_entries += moves.size();
    ASSERT_EQ(whole.size() / 16, expected_entries);

    // Bytes cut inside the last entry leave the book of the whole entries before it.
    const fs::path cut = folder.path() / "cut.bin";
    // Cutting 9 bytes leaves 7 bytes of the last entry, which must read exactly like the book
    // without that entry.
    write_file(cut, whole.substr(0, whole.size() - 9));
    const fs::path kept = folder.path() / "kept.bin";
    write_file(kept, whole.substr(0, whole.size() - 16));

    int positions = 0;
    for (const Game& game : sample_games()) {
        Position pos;
        // Runs to ply == size so the final position of each game is checked too, and breaks before
        // parsing past the last move.
        for (std::size_t ply = 0; ply <= game.moves.size(); ++ply) {
            SCOPED_TRACE(pos.to_fen());
            ++positions;
            const std::vector<BookMove> moves = get_book_moves(pos, bin);
            EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end(), [](const BookMove& a, const BookMove& b) {
                return a.weight > b.weight;
            }));
            std::map<std::string, int> found;
            for (const BookMove& m : moves) found[m.uci] += m.weight;
            // Summing into a map leaves fewer keys than moves only if some move appears twice.
            EXPECT_EQ(found.size(), moves.size()) << "one entry per move";
            const auto it = weights.find(chess::polyglot_key(pos));
            const std::map<std::string, int> none;
            // A position the games never reach, or whose moves only lost, must give no moves.
            EXPECT_EQ(found, it == weights.end() ? none : it->second);
            EXPECT_EQ(get_book_moves(pos, cut), get_book_moves(pos, kept));

            if (ply == game.moves.size()) break;
            const auto move = chess::parse_san(pos, game.moves[ply]);
            if (!move) break;
            pos.make_move(*move);
        }
    }
    EXPECT_GT(positions, 40);
}

}  // namespace
}  // namespace velmora
