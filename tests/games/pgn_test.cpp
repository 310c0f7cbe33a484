/*
 * Checks the PGN reader from chess/pgn.h. It covers whole fixture files, header-line rules, where
 * movetext begins, splitting a collection into games, the game cap, stop requests, the movetext
 * tokenizer and the move-token cleaner. Most tests are tables of named cases, each traced with
 * SCOPED_TRACE, parsed through parse_pgn_games and compared field by field. Comments and side
 * lines are compared as maps keyed by how many move tokens came before them. Positions are
 * compared through position_key against positions built by the test helpers from a FEN or a list
 * of SAN moves.
 */
#include "chess/pgn.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "chess/polyglot.h"
#include "chess/position.h"
#include "games/game_collection.h"
#include "support/app_fixtures.h"
#include "support/stoppable.h"

namespace velmora {
namespace {

using Texts = std::map<std::size_t, std::string>;

// Builds the path of a fixture under the source tree; an empty name gives the fixture directory
// itself, which the streaming test walks.
std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "fixtures" / "pgn" / name;
}

// Joins with single spaces and no leading or trailing space, so an empty move list gives an empty
// string.
std::string joined(const std::vector<std::string>& moves) {
    std::string out;
    for (const auto& m : moves) out += (out.empty() ? "" : " ") + m;
    return out;
}

// Expected fields of one parsed game; brace lists that stop after the moves leave comments and
// side lines empty, so those cases also assert that none were found.
struct ExpectedGame {
    std::string white, black, result, date;
    std::string moves;  // joined by spaces
    Texts comments = {};
    Texts variations = {};
    std::string final_fen = {};  // checked against the last position key when given
};

// One fixture file and every game it must yield, in order.
struct FileCase {
    const char* file;
    std::vector<ExpectedGame> games;
};

TEST(PgnFiles, EdgeCasesParseAsExpected) {
    const FileCase cases[] = {
        {"comment_before_first_move.pgn",
         {{"Anna",
           "Ben",
           "1-0",
           "2019",
           "e4 e5 Nf3",
           {{0, "The players agreed to an open game."}, {2, "Both centre pawns."}}}}},
        {"brackets_in_comment.pgn",
         {{"Cora",
           "Dan",
           "*",
           "????",
           "e4 e5 Nf3 Nc6 Bb5 a6",
           {{1, "good idea"}, {2, "see a"}, {4, "closes  nothing"}}}}},
        {"nested_side_lines.pgn",
         {{"Eve",
           "Finn",
           "1/2-1/2",
           "????",
           "e4 e5 Nf3 Nc6",
           {{3, "the gambit"}},
           {{2, "1... c5 2. Nf3 (2. Nc3 Nc6) d6"}, {3, "2. f4  exf4"}}}}},
        {"nags_and_glyphs.pgn", {{"Gus", "Hana", "0-1", "????", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6"}}},
        {"long_castling_mate.pgn",
         {{"Edward Lasker",
           "George Alan Thomas",
           "1-0",
           "1912",
           "d4 e6 Nf3 f5 Nc3 Nf6 Bg5 Be7 Bxf6 Bxf6 e4 fxe4 Nxe4 b6 Ne5 O-O Bd3 Bb7 Qh5 Qe7 Qxh7 Kxh7 Nxf6 "
           "Kh6 Neg4 "
           "Kg5 h4 Kf4 g3 Kf3 Be2 Kg2 Rh2 Kg1 O-O-O",
           {},
           {},
           "rn3r2/pbppq1p1/1p2pN2/8/3P2NP/6P1/PPP1BP1R/2KR2k1 b - - 6 18"}}},
        {"promotion_without_equals.pgn",
         {{"Ivo",
           "Jana",
           "1-0",
           "????",
           "g4 h5 gxh5 Rh6 Nf3 Rg6 h6 Nc6 h7 Nf6 h8Q",
           {},
           {},
           "r1bqkb1Q/ppppppp1/2n2nr1/8/8/5N2/PPPPPP1P/RNBQKB1R b KQq - 0 6"}}},
        {"missing_tags.pgn", {{"Unknown", "Unknown", "*", "????", "d4 d5 c4"}}},
        {"no_event_tags.pgn",
         {{"Kai", "Lena", "1-0", "2021", "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7"},
          {"Lena", "Kai", "0-1", "2021", "f3 e5 g4 Qh4"},
          {"Kai",
           "Lena",
           "1/2-1/2",
           "2021",
           "c4 c5",
           {{1, "a remark that runs on\n[Note \"inside a comment\"]"}}}}},
        {"empty_body.pgn", {{"Otto", "Pia", "*", "????", "Nf3"}}},
        {"illegal_move.pgn", {{"Quinn", "Rosa", "1-0", "????", "e4 e5"}}},
        {"latin1_names.pgn", {{"M\u00fcller, J\u00fcrgen", "Gonz\u00e1lez", "0-1", "????", "e4 c5"}}},
        {"crlf.pgn",
         {{"Uma",
           "Vic",
           "1-0",
           "2020",
           "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7",
           {},
           {},
           "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4"}}},
        {"elo_and_dates.pgn",
         {{"Wim (2500)", "Xia", "1/2-1/2", "2023", "c4 e5"}, {"Yara", "Zed", "0-1", "????", "Nf3 d5"}}},
        {"movetext_only.pgn", {{"Unknown", "Unknown", "*", "????", "e4 e5 Nf3"}}},
        {"clock_comments_no_tags.pgn",
         {{"Unknown",
           "Unknown",
           "*",
           "????",
           "e4 e5 Nf3 Nc6",
           {{1, "[%clk 0:01:00]"},
            {2, "[%clk 0:00:59]"},
            {3, "[%eval 0.25] [%clk 0:00:58]"},
            {4, "[%clk 0:00:57]"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The read result is checked before use; an unreadable fixture stops this case instead of
        // parsing nothing.
        const auto text = read_pgn_text(fixture(c.file));
        ASSERT_TRUE(text);
        const auto games = parse_pgn_games(*text);
        // Asserted rather than expected so the loop below never indexes past either vector.
        ASSERT_EQ(games.size(), c.games.size());
        for (std::size_t i = 0; i < games.size(); ++i) {
            SCOPED_TRACE(i);
            const PgnGame& got = games[i];
            const ExpectedGame& want = c.games[i];
            EXPECT_EQ(got.white, want.white);
            EXPECT_EQ(got.black, want.black);
            EXPECT_EQ(got.result, want.result);
            EXPECT_EQ(got.date, want.date);
            EXPECT_EQ(joined(got.moves), want.moves);
            EXPECT_EQ(got.comments, want.comments);
            EXPECT_EQ(got.variations, want.variations);
            // One key per kept move, the key after that move, so back() below is the position
            // after the last kept move.
            ASSERT_EQ(got.position_hashes.size(), got.moves.size());
            if (!want.final_fen.empty()) {
                // The final position is rebuilt from the FEN, so this catches castling, promotion
                // and check handling that the move list alone would not.
                EXPECT_EQ(got.position_hashes.back(), chess::position_key(test::position(want.final_fen)));
            }
        }
    }
}

TEST(PgnParser, TheDateKeepsItsFirstFourCharacters) {
    struct Case {
        const char* name;
        std::string date;
        std::string kept;
    };
    const Case cases[] = {
        {"a whole date", "2023.05.01", "2023"},
        {"fewer than four", "202", "????"},
        {"characters of several bytes", "\u00e9\u20ac2\U0001F50D5", "\u00e9\u20ac2\U0001F50D"},
        {"a stray continuation byte belongs to the character before", std::string("ab\x80") + "c", "????"},
        {"a byte that is not UTF-8 counts as one", std::string("\xff\xfe") + "12x",
         std::string("\xff\xfe") + "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the Date tag varies; the movetext is a legal minimal game so the game is kept.
        const auto games = parse_pgn_games("[Date \"" + c.date + "\"]\n\n1. e4 e5 *\n");
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].date, c.kept);
    }
}

TEST(PgnParser, KeysFollowEveryMove) {
    // No tags at all, so the whole text is movetext.
    const auto games = parse_pgn_games("1. e4 c5 2. Nf3 d6 *");
    ASSERT_EQ(games.size(), 1u);
    // Each expected position replays a growing SAN prefix; there is no key for the start position,
    // so four moves give four keys.
    const std::vector<chess::Position> expected = {test::after_san({"e4"}), test::after_san({"e4", "c5"}),
                                                   test::after_san({"e4", "c5", "Nf3"}),
                                                   test::after_san({"e4", "c5", "Nf3", "d6"})};
    ASSERT_EQ(games[0].position_hashes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(games[0].position_hashes[i], chess::position_key(expected[i])) << i;
}

TEST(PgnParser, HeaderLines) {
    struct Case {
        const char* name;
        const char* headers;
        const char* white;
        const char* result;
        const char* date;
    };
    // Worked case for the quote rule: `"]` pairs are removed in a single left-to-right pass, so
    // `a"]b"]` becomes "ab". In the next case a `"]` that only appears once its neighbours are
    // removed survives. Result takes the text between its first two quotes, and a Result without a
    // closing quote is rejected. A WhiteElo of blanks adds nothing to the name.
    const Case cases[] = {
        {"later tag replaces earlier", "[White \"A\"]\n[White \"B\"]\n", "B", "*", "????"},
        {"quote and bracket dropped everywhere", "[White \"A\"] [x\"]\n", "A [x", "*", "????"},
        {"white space trimmed", "[White \"  A B  \"]\r\n", "A B", "*", "????"},
        {"empty name stays empty", "[White \"\"]\n", "", "*", "????"},
        {"result between the first two quotes", "[Result \"0-1\" \"1-0\"]\n", "Unknown", "0-1", "????"},
        {"result without a closing quote", "[Result \"1-0]\n", "Unknown", "*", "????"},
        {"date of four characters", "[Date \"1999\"]\n", "Unknown", "*", "1999"},
        {"date of three characters", "[Date \"199\"]\n", "Unknown", "*", "????"},
        {"date counted in characters", "[Date \"\u00e9t\u00e9 2001\"]\n", "Unknown", "*", "\u00e9t\u00e9 "},
        {"indented tag is no tag", " [White \"A\"]\n", "Unknown", "*", "????"},
        {"Elo only with a value", "[White \"A\"]\n[WhiteElo \"  \"]\n", "A", "*", "????"},
        {"Elo without a name", "[WhiteElo \"1800\"]\n", "Unknown (1800)", "*", "????"},
        {"every closing pair dropped, left to right", "[White \"a\"]\"]b\"]\n", "ab", "*", "????"},
        {"a pair formed by a removal stays", "[White \"x\"\"]]\"]\n", "x\"]", "*", "????"},
        {"the prefix dropped wherever it stands", "[White \"[White \"Bob\"]\n", "Bob", "*", "????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading Event tag makes every case a game of its own, and "1. e4" gives each one a
        // legal move so it is kept.
        const auto games = parse_pgn_games(std::string("[Event \"E\"]\n") + c.headers + "\n1. e4 *\n");
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].white, c.white);
        EXPECT_EQ(games[0].result, c.result);
        EXPECT_EQ(games[0].date, c.date);
    }
}

TEST(PgnParser, MovetextStart) {
    struct Case {
        const char* name;
        const char* text;
        const char* moves;
    };
    // A blank line ends the tags only while no moves have been read; once movetext has begun,
    // later blank lines (for example between "e5" and "2. Nf3") do not end the game.
    const Case cases[] = {
        {"after the first blank line", "[White \"A\"]\n\n1. e4 e5\n\n2. Nf3", "e4 e5 Nf3"},
        {"after a CRLF blank line", "[White \"A\"]\r\n\r\n1. d4 d5", "d4 d5"},
        {"after the last tag line without a blank line", "[White \"A\"]\n1. c4 e5", "c4 e5"},
        {"headers on the move line", "[White \"A\"][Black \"B\"] 1. f4 d5", "f4 d5"},
        {"no brackets at all", "1. b3 e5", "b3 e5"},
        {"clock comments and no tag line", "1. e4 { [%clk 0:01:00] } e5 *", "e4 e5"},
        {"clock comments after a tag line without a blank line",
         "[White \"A\"]\r\n[Black \"B\"]\r\n1. e4 { [%clk 0:01:00] }\r\n1... e5 { [%clk 0:00:59] } *",
         "e4 e5"},
        {"a clock comment ending a line of moves", "[White \"A\"]\n1. d4 {\n[%clk 0:01:00]\n} d5 *", "d4 d5"},
        {"clock comments after tags on the move line",
         "[White \"A\"] [Black \"B]\\\"\"] 1. e4 { [%clk 0:01:00] } e5", "e4 e5"},
        {"blank lines among the tags", "[White \"A\"]\n\n[Black \"B\"]\n\n1. c4 c5", "c4 c5"},
        {"a blank line only after the moves", "[White \"A\"]\n1. Nf3 d5\n\n", "Nf3 d5"},
        {"no tag line, blank lines among the moves", "1. g3\n\nd5\r\n\r\n2. Bg2", "g3 d5 Bg2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must still yield exactly one game, so none of these layouts may split the
        // text.
        const auto games = parse_pgn_games(c.text);
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(joined(games[0].moves), c.moves);
    }
}

TEST(PgnParser, SplitsCollectionsIntoGames) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> games;  // moves of each game
    };
    // A new game starts at every "[Event ", even mid-line, and at a tag line that follows
    // movetext, but not at one inside a comment. Only games with a legal move appear in the
    // expected lists, so white space alone yields none.
    const Case cases[] = {
        {"at every [Event ", "[Event \"a\"]\n\n1. e4 *\n[Event \"b\"]\n\n1. d4 *\n", {"e4", "d4"}},
        {"[Event  in the middle of a line", "1. e4 e5 [Event \"b\"]\n\n1. d4 *", {"e4 e5", "d4"}},
        {"text before the first [Event  is a game",
         "[White \"a\"]\n\n1. c4\n[Event \"b\"]\n\n1. d4 *",
         {"c4", "d4"}},
        {"tag line after movetext without [Event ",
         "[White \"a\"]\n\n1. e4 *\n\n[White \"b\"]\n\n1. d4 *\n\n[White \"c\"]\n1. c4 *",
         {"e4", "d4", "c4"}},
        {"tag line inside a comment", "[White \"a\"]\n\n1. e4 {\n[White \"b\"] } e5 *", {"e4 e5"}},
        {"stray closing brace before a tag line",
         "[White \"a\"]\n\n1. e4 } *\n[White \"b\"]\n\n1. d4",
         {"e4", "d4"}},
        {"clock comment at a line start", "[White \"a\"]\n\n1. e4\n[%clk 0:01:00] e5", {"e4"}},
        {"white space only", " \n\t\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto games = parse_pgn_games(c.text);
        std::vector<std::string> got;
        // Games are compared by their joined moves alone, which is enough to tell the split
        // points.
        for (const auto& g : games) got.push_back(joined(g.moves));
        EXPECT_EQ(got, c.games);
    }
}

// Each game has a distinct White name "W<i>" so the tests can tell which games were kept. Every
// game plays the legal 1. e4 e5, so none is dropped.
std::string numbered_games(int count) {
    std::ostringstream out;
    for (int i = 1; i <= count; ++i)
        out << "[Event \"Game " << i << "\"]\n[White \"W" << i
            << "\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n";
    return out.str();
}

TEST(PgnParser, StopsAfter3000Games) {
    // One game more than the cap.
    const std::string text = numbered_games(3001);
    const auto games = parse_pgn_games(text);
    ASSERT_EQ(games.size(), kMaxPgnGames);
    // The cap keeps the first games in text order and drops the rest.
    EXPECT_EQ(games.back().white, "W3000");

    // The collection reader counts the games past the cut without keeping them; a game without a
    // legal first move is none.
    const PgnCollection collection =
        parse_pgn_collection(text + "[Event \"x\"]\n\n1. e5 *\n" + numbered_games(2));
    EXPECT_EQ(collection.games, games);
    // 3001 capped games plus two more is 3003; the "1. e5" game is not counted, because e5 is not
    // a legal first move for White.
    EXPECT_EQ(collection.games_in_text, 3003u);
    EXPECT_EQ(parse_pgn_collection(numbered_games(5)).games_in_text, 5u);

    std::size_t all = 0;
    std::string last;
    // The callback returns true to go on. The streaming reader has no cap: it visits all 3001
    // games, the last being W3001.
    for_each_pgn_game(text, [&](PgnGame&& g) {
        ++all;
        last = g.white;
        return true;
    });
    EXPECT_EQ(all, 3001u);
    EXPECT_EQ(last, "W3001");
}

// The streaming reader reuses the memory of a game its taker only looked at: nothing of one game
// (comments, side lines, moves, names) may show up in the next.
TEST(PgnParser, GamesTakenWithoutMovingMatchTheKeptOnes) {
    // Covers a long name, an Elo, a date, a comment before the first move, nested comments and
    // side lines, and a game holding only a comment, which has no moves and is dropped. It also
    // covers two comments at one ply and a game with no tag but Event; any of these could leak
    // into the next game if the reused game were not fully reset.
    const std::string built =
        "[Event \"1\"]\n[White \"A long name, longer than a short string\"]\n[WhiteElo \"2700\"]\n"
        "[Date \"2001.01.01\"]\n[Result \"1-0\"]\n\n"
        "{start} 1. e4 {one} e5 (1... c5 {x} 2. Nf3) 2. Nf3 {two} Nc6 {three} 3. Bb5 a6 {four} 1-0\n\n"
        "[Event \"2\"]\n[Black \"B\"]\n\n{only comment} *\n\n"
        "[Event \"3\"]\n[White \"C\"]\n\n1. d4 (1. c4) {a} {b} d5 2. c4 {late} *\n\n"
        "[Event \"4\"]\n\n1. f3 *\n";
    std::vector<std::string> texts = {built};
    // Every fixture file is run through the same check as the built text.
    for (const auto& entry : std::filesystem::directory_iterator(fixture(""))) {
        const auto text = read_pgn_text(entry.path());
        ASSERT_TRUE(text) << entry.path();
        texts.push_back(*text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        std::vector<PgnGame> looked_at;
        for_each_pgn_game(text, [&](PgnGame&& game) {
            looked_at.push_back(game);  // a copy: the game stays with the reader
            return true;
        });
        // Equality here compares every field of every game, so any leftover state from an earlier
        // game fails the test.
        EXPECT_EQ(looked_at, parse_pgn_games(text));
    }
}

TEST(PgnParser, AStopRequestEndsTheParse) {
    // On the heap: GCC 12 at -Og misreads a local stop_source's constructor as reading itself.
    const auto stop = std::make_unique<std::stop_source>();
    // The stop is requested before parsing begins, so not even the first game may be returned.
    stop->request_stop();
    EXPECT_TRUE(parse_pgn_games(numbered_games(10), stop->get_token()).empty());
}

// The stop is looked at inside a game too: one game of thirty million tokens is cut short, and
// a game cut short is not kept.
TEST(PgnParser, AStopRequestEndsTheParseInsideALongGame) {
    // Shared ownership keeps the text, about sixty million characters, alive for as long as any
    // copy of the lambda exists.
    auto text = std::make_shared<std::string>("[Event \"long\"]\n\n1. e4 ");
    // Each "x" is a separate token that is not a legal move, so the parser must keep reading
    // tokens and check the stop between them.
    for (int i = 0; i < 30'000'000; ++i) *text += "x ";
    const auto games = test::result_once_stopped<std::vector<PgnGame>>(
        [text](std::stop_token stop) { return parse_pgn_games(*text, stop); }, std::chrono::milliseconds(20));
    ASSERT_TRUE(games) << "the parse did not return once stopped";
    // Without the stop, "1. e4" would make this a kept game; being empty shows the cut-short game
    // was discarded.
    EXPECT_TRUE(games->empty());
}

TEST(PgnParser, GamesWithoutLegalMovesAreNotCounted) {
    // Dropped games do not use up the cut.
    const std::string text = "[Event \"x\"]\n\n*\n\n" + numbered_games(3000);
    const auto games = parse_pgn_games(text);
    ASSERT_EQ(games.size(), 3000u);
    EXPECT_EQ(games.front().white, "W1");
}

TEST(PgnTokenizer, ItemsInOrder) {
    using K = PgnItem::Kind;
    struct Case {
        const char* name;
        const char* movetext;
        std::vector<PgnItem> items;
    };
    // Tokens split at white space, at braces and brackets, and after a move number's dots, so
    // "2.Nf3" becomes "2" and "Nf3". Comment text is trimmed and loses brackets and inner braces.
    // A comment inside a side line is emitted before the side line and cut out of its text,
    // leaving the two spaces in "d4  d5". Unclosed comments and side lines are dropped along with
    // everything after them.
    const Case cases[] = {
        {"numbers, dots and results",
         "1. e4 e5 2.Nf3 1-0",
         {{K::Token, "1"},
          {K::Token, "e4"},
          {K::Token, "e5"},
          {K::Token, "2"},
          {K::Token, "Nf3"},
          {K::Token, "1-0"}}},
        {"check marks and glyphs kept", "Qxf7#! Kd2+?", {{K::Token, "Qxf7#!"}, {K::Token, "Kd2+?"}}},
        {"comment trimmed, brace ends a token",
         "e4{ a }e5",
         {{K::Token, "e4"}, {K::Comment, "a"}, {K::Token, "e5"}}},
        {"empty comment and side line dropped", "e4 {  } ( ) e5", {{K::Token, "e4"}, {K::Token, "e5"}}},
        {"brackets in a comment", "{ good (idea) }", {{K::Comment, "good idea"}}},
        {"unbalanced bracket in a comment",
         "{ see (a } e5 (d5) c5",
         {{K::Comment, "see a"}, {K::Token, "e5"}, {K::SideLine, "d5"}, {K::Token, "c5"}}},
        {"nested side line kept whole",
         "e4 (d4 (c4) Nf6) e5",
         {{K::Token, "e4"}, {K::SideLine, "d4 (c4) Nf6"}, {K::Token, "e5"}}},
        {"comment inside a side line comes first",
         "(d4 {x} d5) e4",
         {{K::Comment, "x"}, {K::SideLine, "d4  d5"}, {K::Token, "e4"}}},
        {"nested braces", "{a {b} c} e4", {{K::Comment, "a b c"}, {K::Token, "e4"}}},
        {"stray closers are ignored", ") e4 } e5)", {{K::Token, "e4"}, {K::Token, "e5"}}},
        {"vertical tab is part of a token, then trimmed", "\ve4", {{K::Token, "e4"}}},
        {"unclosed comment is lost", "e4 { never closed e5", {{K::Token, "e4"}}},
        {"unclosed side line is lost", "e4 (d4 e5", {{K::Token, "e4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tokenizer's items must match in kind, text and order.
        EXPECT_EQ(tokenize_pgn_movetext(c.movetext), c.items);
    }
}

TEST(PgnTokenizer, MoveTokensAndCleaning) {
    struct Case {
        const char* token;
        bool is_move;
        const char* cleaned;
    };
    // Numbers, "$" glyphs, results and dotted move numbers are not moves, but "1/2" is, because
    // only the whole "1/2-1/2" counts as a result. Cleaning drops check, mate and annotation marks
    // and writes zero castling with letter O; a promotion without "=" stays as written.
    const Case cases[] = {
        {"e4", true, "e4"},   {"Nxe5+!", true, "Nxe5"}, {"Qxe5??", true, "Qxe5"}, {"0-0-0#", true, "O-O-O"},
        {"0-0", true, "O-O"}, {"O-O+", true, "O-O"},    {"e8=Q#", true, "e8=Q"},  {"e8Q", true, "e8Q"},
        {"12", false, ""},    {"$14", false, ""},       {"*", false, ""},         {"1-0", false, ""},
        {"0-1", false, ""},   {"1/2-1/2", false, ""},   {"3...", false, ""},      {"1/2", true, "1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // Cleaning is only checked for tokens accepted as moves.
        EXPECT_EQ(is_move_token(c.token), c.is_move);
        if (c.is_move) {
            EXPECT_EQ(clean_move_token(c.token), c.cleaned);
        }
    }
}

TEST(PgnParser, CommentsAndSideLinesKeyedByTokenCount) {
    // A later comment at the same ply replaces the earlier one; tokens after an illegal move still count.
    const auto games = parse_pgn_games("{a} {b} 1. e4 (1. d4) (1. c4) e5 2. Kxe8 {c} Nf6 {d}");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(joined(games[0].moves), "e4 e5");
    EXPECT_EQ(games[0].comments, (Texts{{0, "b"}, {3, "c"}, {4, "d"}}));
    EXPECT_EQ(games[0].variations, (Texts{{1, "1. c4"}}));
}

}  // namespace
}  // namespace velmora
