// megadatabase.json's reader, which reads the text straight into the records: every answer in it
// reads, or is refused, exactly as the explorer's answer reader reads (or refuses) it alone.

#include "openings/lichess_book.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <variant>

namespace velmora {
namespace {

const std::string kFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// An answer as the masters explorer sends it, with the keys the cache does not keep.
const char* const kRealAnswer = R"({"white":1212,"draws":1630,"black":957,
  "moves":[{"uci":"e2e4","san":"e4","averageRating":2412,"white":500,"draws":600,"black":400,"game":null},
           {"uci":"d2d4","san":"d4","averageRating":2420,"white":450,"draws":700,"black":320,"game":null}],
  "topGames":[{"uci":"e2e4","id":"a1B2c3D4","winner":"white",
               "black":{"name":"Nepomniachtchi, Ian","rating":2792},
               "white":{"name":"Carlsen, Magnus","rating":2882},"year":2019,"month":"2019-06"},
              {"uci":"d2d4","id":"Zz9Yy8Xx","winner":null,"black":{"name":"Ding, Liren","rating":null},
               "white":null,"year":null,"month":"1999-01"}],
  "opening":{"eco":"A00","name":"Start"}})";

TEST(BookCacheReader, ReadsEachAnswerAsTheAnswerReaderDoes) {
    struct Case {
        const char* name;
        std::string answer;
        bool reads;
    };
    const Case cases[] = {
        {"a real answer", kRealAnswer, true},
        {"as the cache writes it",
         R"({"white":1,"draws":2,"black":3,"moves":[{"uci":"g1f3","san":"Nf3","white":1,"draws":1,"black":0,)"
         R"("average_rating":2500}],"opening":null,"topGames":[{"id":"x","white":null,"black":null,)"
         R"("winner":null,"year":null}]})",
         true},
        {"no fields", "{}", true},
        {"empty lists", R"({"moves": [], "topGames": []})", true},
        {"records as arrays",
         R"([5, 0, 1, [["e2e4", "e4", 1, 2, 3, null]], ["B00", "X"], [["id", null, ["n"]]]])", true},
        {"a short array", "[7]", true},
        {"unicode names",
         R"({"opening": {"eco": "C42", "name": "Russian Game: Петров"}, "topGames": [{"id": "q",)"
         R"( "white": {"name": "\u00c9mile \"Z\" \ud83d\ude00 \u0000 tab\t", "rating": 2000},)"
         R"( "black": {"name": "羅 Ding\/\\\b\f\n\r"}}]})",
         true},
        {"big counts", R"({"white": 18446744073709551615, "draws": 0, "black": 9007199254740993})", true},
        {"a rating of 32 bits",
         R"({"topGames": [{"id": "a", "year": 4294967295, "white": {"name": "n",)"
         R"( "rating": 4294967295}}]})",
         true},
        {"unknown keys of every kind",
         R"({"queries": {"a": [1, -2, 3.5e10, -0.0, true, false, null, {"b": {}}], "c": []}, "opening": null})",
         true},
        {"white space everywhere", " \t\n{ \"white\" :\r 3 , \"moves\" : [ ] } \n", true},
        {"a count above 64 bits", R"({"white": 18446744073709551616})", false},
        {"a rating above 32 bits", R"({"topGames": [{"id": "a", "year": 4294967296}]})", false},
        {"a negative count", R"({"white": -1})", false},
        {"minus zero", R"({"draws": -0})", false},
        {"an exponent", R"({"black": 1e2})", false},
        {"a leading zero", R"({"white": 01})", false},
        {"a null count", R"({"white": null})", false},
        {"a count as text", R"({"white": "1"})", false},
        {"moves null", R"({"moves": null})", false},
        {"a move without san", R"({"moves": [{"uci": "e2e4"}]})", false},
        {"a top game without id", R"({"topGames": [{"winner": "white"}]})", false},
        {"a player without a name", R"({"topGames": [{"id": "a", "black": {"rating": 1}}]})", false},
        {"a winner that is no text", R"({"topGames": [{"id": "a", "winner": 1}]})", false},
        {"an array longer than the record", R"([0, 0, 0, [], null, [], 1])", false},
        {"an answer that is no record", "17", false},
        {"a key given twice", R"({"white": 1, "white": 1})", false},
        {"a key given twice deep inside", R"({"extra": [{"a": 1, "a": 1}]})", false},
        {"a key given twice in a move", R"({"moves": [{"uci": "a", "san": "b", "san": "b"}]})", false},
        {"a number beyond a double", R"({"extra": 1e400})", false},
        {"a long integer beyond a double", "{\"extra\": " + std::string(400, '9') + "}", false},
        {"a lone surrogate", R"({"opening": {"eco": "\udc00", "name": ""}})", false},
        {"a high surrogate alone", R"({"opening": {"eco": "\ud800x", "name": ""}})", false},
        {"overlong UTF-8", "{\"opening\": {\"eco\": \"\xC0\x80\", \"name\": \"\"}}", false},
        {"an encoded surrogate", "{\"opening\": {\"eco\": \"\xED\xA0\x80\", \"name\": \"\"}}", false},
        {"a raw control character", "{\"opening\": {\"eco\": \"a\x01\", \"name\": \"\"}}", false},
        {"a bad escape", R"({"opening": {"eco": "\x", "name": ""}})", false},
        {"a trailing comma", R"({"white": 1,})", false},
        {"an unfinished literal", R"({"opening": nul})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExplorerAnswer alone = read_book_response(c.answer);
        const auto* answer = std::get_if<LichessBookResponse>(&alone);
        EXPECT_EQ(answer != nullptr, c.reads) << "the answer reader";
        const auto cache = read_book_cache("{\"" + kFen + "\":" + c.answer + "}");
        if (answer) {
            EXPECT_EQ(cache, (ExplorerCache{{kFen, *answer}}));
        } else {
            EXPECT_EQ(cache, std::nullopt);
        }
    }
}

TEST(BookCacheReader, ReadsTheFileAsAWhole) {
    const std::string a = R"({"white": 1})", b = R"({"white": 2})", bad = R"({"white": -2})";
    const auto one = [](std::uint64_t white) {
        LichessBookResponse r;
        r.white = white;
        return r;
    };
    struct Case {
        const char* name;
        std::string file;
        std::optional<ExplorerCache> expected;
    };
    const Case cases[] = {
        {"nothing", "", std::nullopt},
        {"white space only", " \n", std::nullopt},
        {"an empty object", "{}", ExplorerCache{}},
        {"a byte order mark first", "\xEF\xBB\xBF{\"k\":" + a + "}", ExplorerCache{{"k", one(1)}}},
        {"an escaped key", R"({"\u0038/8 w":)" + a + "}", ExplorerCache{{"8/8 w", one(1)}}},
        {"the empty key", R"({"":)" + a + "}", ExplorerCache{{"", one(1)}}},
        {"a later answer for the same key wins", R"({"k":)" + a + R"(,"j":)" + a + R"(,"k":)" + b + "}",
         ExplorerCache{{"k", one(2)}, {"j", one(1)}}},
        {"a refused answer replaced by a later one", R"({"k":)" + bad + R"(,"k":)" + b + "}",
         ExplorerCache{{"k", one(2)}}},
        {"an answer replaced by a refused one", R"({"k":)" + a + R"(,"k":)" + bad + "}", std::nullopt},
        {"a refused answer among good ones", R"({"k":)" + a + R"(,"j":)" + bad + "}", std::nullopt},
        {"text after the object", R"({"k":)" + a + "} x", std::nullopt},
        {"two objects", "{}{}", std::nullopt},
        {"an array", "[]", std::nullopt},
        {"a key without a value", R"({"k"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_book_cache(c.file), c.expected);
    }
}

// Answers with all the optional values present or absent, names beyond ASCII and counts of every size.
ExplorerCache varied_cache(std::size_t count) {
    static const char* const kNames[] = {
        "Carlsen, Magnus", "Nepomniachtchi, Ian", "Ding, Liren", "Анна", "羅 \"Quote\" \\", "Émile\n"};
    std::mt19937_64 rng(7);
    ExplorerCache cache;
    for (std::size_t i = 0; i < count; ++i) {
        LichessBookResponse r;
        r.white = rng(), r.draws = rng() % 1000, r.black = rng() >> (rng() % 64);
        for (std::uint64_t m = rng() % 4; m > 0; --m)
            r.moves.push_back(
                {"e2e4", "e4", rng(), 0, rng() % 7,
                 rng() % 2 ? std::optional<std::uint32_t>(std::uint32_t(rng())) : std::nullopt});
        if (rng() % 2) r.opening = LichessOpening{"C" + std::to_string(i % 100), kNames[rng() % 6]};
        for (std::uint64_t g = rng() % 3; g > 0; --g) {
            LichessTopGame game{std::to_string(rng()), std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt};
            if (rng() % 2) game.white = LichessPlayer{kNames[rng() % 6], std::uint32_t(rng() % 3000)};
            if (rng() % 2) game.black = LichessPlayer{kNames[rng() % 6], std::nullopt};
            if (rng() % 2) game.winner = rng() % 2 ? "white" : "black";
            if (rng() % 2) game.year = std::uint32_t(1900 + rng() % 125);
            r.top_games.push_back(std::move(game));
        }
        cache.emplace("fen " + std::to_string(i), std::move(r));
    }
    return cache;
}

TEST(BookCacheReader, ReadsBackWhatTheWriterWrites) {
    const ExplorerCache cache = varied_cache(300);
    const auto text = write_book_cache(cache);
    ASSERT_TRUE(text);
    EXPECT_EQ(read_book_cache(*text), cache);
}

TEST(BookCacheReader, ATruncatedFileNeverReads) {
    const auto text = write_book_cache(varied_cache(3));
    ASSERT_TRUE(text);
    for (std::size_t length = 0; length < text->size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_EQ(read_book_cache(std::string_view(*text).substr(0, length)), std::nullopt);
    }
}

TEST(BookCacheReader, AStopEndsTheReading) {
    const auto text = write_book_cache(varied_cache(2000));
    ASSERT_TRUE(text);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(read_book_cache(*text, stop.get_token()), std::nullopt);
    EXPECT_TRUE(read_book_cache(*text, std::stop_source().get_token()));
}

}  // namespace
}  // namespace velmora
