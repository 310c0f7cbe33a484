/*
 * Checks the readers of game collection files: a line reader that evens out line ends and
 * encodings and stops before the 2001st game, a whole-file reader with no such cut, a reader of
 * scrambled .dat files, and the test that tells such paths apart. Each test writes bytes into a
 * fresh temporary folder and reads them back with one reader. It then compares the text, or parses
 * it with parse_pgn_games to count the games and check the last one.
 */
#include "games/game_collection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "chess/pgn.h"
#include "runtime/scramble.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using test::write_file;

// Joins a parsed game's moves with single spaces and no leading space, so {"e4", "e5"} gives "e4
// e5" and a game without moves gives "".
std::string joined_moves(const PgnGame& game) {
    std::string out;
    for (const auto& m : game.moves) out += (out.empty() ? "" : " ") + m;
    return out;
}

// Writes `count` games with Event and White tags, White numbered W1 to W`count`, each ending in
// the unfinished result "*".
std::string unfinished_games_text(int count) {
    std::ostringstream out;
    for (int i = 1; i <= count; ++i)
        out << "[Event \"Game " << i << "\"]\n[White \"W" << i << "\"]\n[Black \"B\"]\n\n1. e4 e5 *\n\n";
    return out.str();
}

TEST(CollectionFiles, LineReaderRules) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Each case pairs the bytes on disk with the text the line reader must return; "a\r\r\n" shows
    // that only the CR right before the LF is removed.
    const Case cases[] = {
        {"CRLF lines joined with LF", "a\r\nb\r\n", "a\nb\n"},
        {"last line without a line end", "a\nb", "a\nb\n"},
        {"only one CR dropped", "a\r\r\n", "a\r\n"},
        {"Latin-1 line read as Latin-1", "[White \"M\xfcller\"]\nok\n", "[White \"M\u00fcller\"]\nok\n"},
        {"UTF-8 line kept", "[White \"M\u00fcller\"]\n", "[White \"M\u00fcller\"]\n"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no file written by an earlier case is read again.
        test::TempFolder dir;
        write_file(dir.path() / "db.pgn", c.bytes);
        EXPECT_EQ(read_pgn_file(dir.path() / "db.pgn"), c.text);
    }
}

// Puts `tags` before each game's White tag, so the cases can vary which tag begins a game.
std::string games_with_tags(int count, const std::string& tags) {
    std::ostringstream out;
    for (int i = 1; i <= count; ++i)
        out << tags << "[White \"W" << i << "\"]\n[Black \"B\"]\n\n1. e4 e5 *\n\n";
    return out.str();
}

// Games are counted however their tags begin, and where the parser splits them: a tag line inside
// a comment, or an indented "[Event ", begins none.
TEST(CollectionFiles, LineReaderStopsBeforeThe2001stGame) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case holds 2500 games, more than the 2000 the reader keeps; the first also opens with
    // an indented Event line that must not count as a game.
    const Case cases[] = {
        {"Event tags", "  [Event \"not counted\"]\n\n" + games_with_tags(2500, "[Event \"E\"]\n")},
        {"no Event tags", games_with_tags(2500, "[Site \"S\"]\n")},
        {"White tags only", games_with_tags(2500, "")},
        {"Event after another tag", games_with_tags(2500, "[Site \"S\"]\n[Event \"E\"]\n")},
        {"CRLF lines without blank lines",
         [] {
             // CRLF games with no blank line between them, and a clock comment whose bracketed
             // line inside the braces must not begin a game.
             std::string text;
             for (int i = 1; i <= 2500; ++i)
                 text += "[Site \"S\"]\r\n[White \"W" + std::to_string(i) +
                         "\"]\r\n1. e4 {\r\n[%clk 0:01:00]\r\n} e5 *\r\n";
             return text;
         }()},
        {"tag lines inside comments",
         [] {
             std::string text;
             for (int i = 1; i <= 2500; ++i)
                 text += "[White \"W" + std::to_string(i) +
                         "\"]\n\n1. e4 { a note\n[Black \"inside\"]\n} e5 *\n\n";
             return text;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        write_file(dir.path() / "db.pgn", c.text);
        const std::string text = read_pgn_file(dir.path() / "db.pgn");
        const auto games = parse_pgn_games(text);
        // Exactly 2000 games, the last one White W2000 with both of its moves, so the 2000th game
        // is read whole.
        ASSERT_EQ(games.size(), 2000u);
        EXPECT_EQ(games.back().white, "W2000");
        EXPECT_EQ(joined_moves(games.back()), "e4 e5");
        // The cut is made by the reader: the 2001st game's White tag never reaches the returned
        // text.
        EXPECT_EQ(text.find("W2001\""), std::string::npos);
    }
}

TEST(CollectionFiles, WholeFileReaderHasNoLineCut) {
    test::TempFolder dir;
    // 2500 games plus one more whose White name is a Latin-1 byte, 2501 games in all.
    write_file(dir.path() / "db.pgn",
               unfinished_games_text(2500) + "[Event \"x\"]\n[White \"J\xf6rg\"]\n\n1. d4 *\n");
    const auto text = read_pgn_text(dir.path() / "db.pgn");
    ASSERT_TRUE(text);
    const auto games = parse_pgn_games(*text);
    ASSERT_EQ(games.size(), 2501u);
    // The whole-file reader also turns the Latin-1 byte into UTF-8.
    EXPECT_EQ(games.back().white, "J\u00f6rg");
    // A missing file gives an empty optional here, while the line reader returns "" for it.
    EXPECT_FALSE(read_pgn_text(dir.path() / "missing.pgn"));
}

TEST(CollectionFiles, MissingFileReadsAsEmptyText) {
    test::TempFolder dir;
    EXPECT_EQ(read_pgn_file(dir.path() / "missing.pgn"), "");
    EXPECT_FALSE(read_scrambled_games(dir.path() / "missing.dat"));
}

TEST(CollectionFiles, ScrambledGameFiles) {
    test::TempFolder dir;
    const std::string pgn = "[Event \"x\"]\n[White \"G\u00f6ran\"]\n\n1. e4 *\n";
    // Scrambled then unscrambled, the UTF-8 text must come back unchanged.
    write_file(dir.path() / "games.dat", runtime::scramble(pgn));
    EXPECT_EQ(read_scrambled_games(dir.path() / "games.dat"), pgn);
    // A file that does not unscramble to UTF-8 is refused whole.
    write_file(dir.path() / "bad.dat", runtime::scramble("[White \"G\xf6ran\"]\n"));
    EXPECT_FALSE(read_scrambled_games(dir.path() / "bad.dat"));
    write_file(dir.path() / "empty.dat", "");
    // An empty scrambled file reads as empty text rather than being refused.
    EXPECT_EQ(read_scrambled_games(dir.path() / "empty.dat"), "");
}

TEST(CollectionFiles, ScrambledPathsByTheirLowerCasedEnding) {
    struct Case {
        const char* path;
        bool scrambled;
    };
    // Only a ".dat" ending counts, in any letter case; a bare "dat" or ".dat" followed by another
    // ending does not.
    const Case cases[] = {{"ChessComWhite.dat", true}, {"/x/GAMES.DAT", true}, {"a.Dat", true},
                          {"games.pgn", false},        {"dat", false},         {"games.dat.pgn", false}};
    for (const auto& c : cases) EXPECT_EQ(is_scrambled_games_path(c.path), c.scrambled) << c.path;
}

TEST(CollectionFiles, LinesThatAreNotUtf8ReadAsLatin1) {
    // The Latin-1 line becomes UTF-8 with its CR kept, and the line already in UTF-8 is left as it
    // is.
    EXPECT_EQ(utf8_lines("ok\n\xe9t\xe9\r\n\u00e9\n"), "ok\n\u00e9t\u00e9\r\n\u00e9\n");
    EXPECT_EQ(utf8_lines("\u00e9 already\n"), "\u00e9 already\n");
}

}  // namespace
}  // namespace velmora
