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

#include <nlohmann/json.hpp>

#include "settings/config.h"

namespace velmora {
namespace {

// Checks that the explorer cache reader and writer agree with the single-answer reader, with
// nlohmann's records and with the settings reader. The first test reads each answer alone through
// read_book_response and also wrapped as the only value under kFen through read_book_cache, and
// requires both to accept or both to refuse, with equal records. Later tests cover whole-file
// rules (duplicate keys, trailing text, a byte order mark), trailing NUL padding shared by three
// readers, round trips through write_book_cache, byte-for-byte agreement with text built from
// nlohmann records, refusal of every truncated prefix, and stopping through a stop token.
// varied_cache supplies the seeded random data several of these tests share.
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
        // True when read_book_response must yield a LichessBookResponse; the cache reader must
        // then give the same verdict.
        bool reads;
    };
    // The limits sit in pairs: a count of 2^64-1 reads but 2^64 is refused, and a year or rating
    // of 4294967295 reads but 4294967296 is refused. Array records may be shorter than the record
    // but not longer. Unknown keys may hold any JSON value. A duplicate key is refused at any
    // depth, even inside an ignored key. Minus zero, exponents and leading zeros are refused in
    // counts.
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
        // ExplorerAnswer is a variant, so get_if gives a null pointer whenever the answer was
        // refused.
        const ExplorerAnswer alone = read_book_response(c.answer);
        const auto* answer = std::get_if<LichessBookResponse>(&alone);
        EXPECT_EQ(answer != nullptr, c.reads) << "the answer reader";
        // A single refused answer makes the whole file read as nullopt, so one corrupt entry never
        // yields a partial cache.
        const auto cache = read_book_cache("{\"" + kFen + "\":" + c.answer + "}");
        if (answer) {
            // On success the cache must hold exactly one entry, keyed by kFen, equal to the answer
            // read alone.
            EXPECT_EQ(cache, (ExplorerCache{{kFen, *answer}}));
        } else {
            EXPECT_EQ(cache, std::nullopt);
        }
    }
}

TEST(BookCacheReader, ReadsTheFileAsAWhole) {
    const std::string a = R"({"white": 1})", b = R"({"white": 2})", bad = R"({"white": -2})";
    // Builds a response with only white set, so the expected caches below differ only in that
    // count.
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
    // Empty or blank text is refused, while "{}" reads as an empty cache. When a key repeats, the
    // later value replaces the earlier one. A refused answer therefore fails the file only if it
    // is the last value for its key, or if its key appears once. Anything other than one object,
    // or a key with no value, is refused.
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
    // The names mix Cyrillic, CJK, quotes, a backslash and a newline, so escaping and UTF-8 are
    // exercised on both the reading and the writing side.
    static const char* const kNames[] = {
        "Carlsen, Magnus", "Nepomniachtchi, Ian", "Ding, Liren", "Анна", "羅 \"Quote\" \\", "Émile\n"};
    // A fixed seed makes every call with the same count build the same cache, so failures repeat
    // exactly.
    std::mt19937_64 rng(7);
    ExplorerCache cache;
    for (std::size_t i = 0; i < count; ++i) {
        LichessBookResponse r;
        // white spans the full 64-bit range, and shifting black right by a random amount spreads
        // its values over every magnitude.
        r.white = rng(), r.draws = rng() % 1000, r.black = rng() >> (rng() % 64);
        // Zero to three moves, each with a random white count, zero draws, black below 7 and an
        // average rating present about half the time.
        for (std::uint64_t m = rng() % 4; m > 0; --m)
            r.moves.push_back(
                {"e2e4", "e4", rng(), 0, rng() % 7,
                 rng() % 2 ? std::optional<std::uint32_t>(std::uint32_t(rng())) : std::nullopt});
        // About half the answers get an opening, with an eco code built from the index modulo 100.
        if (rng() % 2) r.opening = LichessOpening{"C" + std::to_string(i % 100), kNames[rng() % 6]};
        for (std::uint64_t g = rng() % 3; g > 0; --g) {
            // The id is a random number written as text; each optional field starts empty and is
            // filled below with probability one half.
            LichessTopGame game{std::to_string(rng()), std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt};
            if (rng() % 2) game.white = LichessPlayer{kNames[rng() % 6], std::uint32_t(rng() % 3000)};
            if (rng() % 2) game.black = LichessPlayer{kNames[rng() % 6], std::nullopt};
            if (rng() % 2) game.winner = rng() % 2 ? "white" : "black";
            if (rng() % 2) game.year = std::uint32_t(1900 + rng() % 125);
            r.top_games.push_back(std::move(game));
        }
        // Keys "fen 0", "fen 1", ... are distinct, so the cache holds exactly count entries.
        cache.emplace("fen " + std::to_string(i), std::move(r));
    }
    return cache;
}

// What a crash can leave after a file's text is NUL bytes: every reader takes them, and white space,
// as padding, and refuses anything else after the value, after a NUL too.
TEST(JsonReaders, AgreeOnWhatFollowsTheValue) {
    using namespace std::string_literals;
    const std::string answer = R"({"white":1,"moves":[{"uci":"e2e4","san":"e4"}]})";
    const std::string cache = "{\"" + kFen + "\":" + answer + "}";
    // The default settings, serialised, serve as a third document that must follow the same
    // padding rules.
    const std::string settings = settings_json(default_settings());
    struct Case {
        const char* name;
        std::string after;
        bool padding;
    };
    // Any mix of white space and NULs after the value counts as padding, but any other byte after
    // it is refused, even when a NUL comes first.
    const Case cases[] = {
        {"nothing", "", true},
        {"white space", " \n\t\r", true},
        {"one NUL", "\0"s, true},
        {"NULs", std::string(4096, '\0'), true},
        {"NULs and white space", " \0\n\0"s, true},
        {"text after a NUL", "\0junk"s, false},
        {"a value after a NUL", "\0{}"s, false},
        {"a NUL between white space and text", " \0 x"s, false},
        {"text", " x", false},
        {"a control character", "\x01", false},
    };
    // The unpadded file is read once as a reference, and every accepted padded read must equal it.
    const ExplorerCache read_alone = *read_book_cache(cache);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExplorerAnswer one = read_book_response(answer + c.after);
        EXPECT_EQ(std::holds_alternative<LichessBookResponse>(one), c.padding) << "the answer reader";
        const auto file = read_book_cache(cache + c.after);
        EXPECT_EQ(file.has_value(), c.padding) << "the cache reader";
        if (file) {
            EXPECT_EQ(*file, read_alone);
        }
        // parse_settings reports trailing junk through damaged and still returns the config it
        // read before the junk, here the defaults.
        const ParsedSettings parsed = parse_settings(settings + c.after);
        EXPECT_EQ(parsed.damaged, !c.padding) << "the settings reader";
        EXPECT_EQ(parsed.config, default_settings()) << "what stands before is read either way";
    }
    // Before the value a NUL is no padding.
    EXPECT_FALSE(std::holds_alternative<LichessBookResponse>(read_book_response("\0"s + answer)));
    // A leading NUL fails the cache reader too, since it sits before the value.
    EXPECT_EQ(read_book_cache("\0"s + cache), std::nullopt);
    EXPECT_TRUE(parse_settings("\0"s + settings).damaged);
}

TEST(BookCacheReader, ReadsBackWhatTheWriterWrites) {
    const ExplorerCache cache = varied_cache(300);
    // The writer returns an optional text, which is empty when a string is not valid UTF-8 (see
    // the end of the writer test).
    const auto text = write_book_cache(cache);
    ASSERT_TRUE(text);
    EXPECT_EQ(read_book_cache(*text), cache);
}

// The file as it was written through nlohmann's records: compact, fields in declaration order,
// absent values as null.
std::string json_document_text(const ExplorerCache& cache) {
    using J = nlohmann::ordered_json;
    // Maps an empty optional to JSON null and otherwise applies make to the held value, matching
    // the writer's null-for-absent rule.
    const auto maybe = [](const auto& value, auto make) -> J { return value ? make(*value) : J(nullptr); };
    const auto number = [](auto n) { return J(n); };
    const auto player = [&](const LichessPlayer& p) {
        return J{{"name", p.name}, {"rating", maybe(p.rating, number)}};
    };
    // The outer object is joined by hand, entry by entry in the cache's own iteration order, and
    // that order must match the writer's.
    std::string out = "{";
    for (const auto& [fen, answer] : cache) {
        // Each mapped value is reached through get() before its fields are read.
        const LichessBookResponse& r = answer.get();
        J moves = J::array(), games = J::array();
        for (const auto& m : r.moves)
            moves.push_back({{"uci", m.uci},
                             {"san", m.san},
                             {"white", m.white},
                             {"draws", m.draws},
                             {"black", m.black},
                             {"average_rating", maybe(m.average_rating, number)}});
        for (const auto& g : r.top_games)
            games.push_back({{"id", g.id},
                             {"white", maybe(g.white, player)},
                             {"black", maybe(g.black, player)},
                             {"winner", maybe(g.winner, [](const std::string& w) { return J(w); })},
                             {"year", maybe(g.year, number)}});
        const J opening = maybe(r.opening, [](const LichessOpening& o) {
            return J{{"eco", o.eco}, {"name", o.name}};
        });
        // ordered_json keeps insertion order, so these keys dump in the order white, draws, black,
        // moves, opening, topGames, which the writer must reproduce.
        const J value{{"white", r.white}, {"draws", r.draws},   {"black", r.black},
                      {"moves", moves},   {"opening", opening}, {"topGames", games}};
        // A size above one means an entry is already written, so only later entries get a leading
        // comma.
        if (out.size() > 1) out += ',';
        // The key is dumped through J so its escaping comes from nlohmann exactly as the value's
        // does.
        out += J(fen).dump() + ":" + value.dump();
    }
    return out + "}";
}

TEST(BookCacheWriter, WritesTheTextJsonRecordsWrite) {
    ExplorerCache cache = varied_cache(300);
    LichessBookResponse odd;
    // The eco holds control characters, DEL and every character JSON treats specially. The name
    // holds characters beyond ASCII and outside the BMP. Together they check that the writer
    // escapes byte-for-byte as nlohmann's dump does.
    odd.opening = LichessOpening{"\x01\x1f\x7f\b\f\n\r\t\"\\/", "𝄞 \xC3\xA9 \u2028"};
    cache.emplace("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", odd);
    const auto text = write_book_cache(cache);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, json_document_text(cache));

    std::string pieces;
    std::size_t count = 0;
    const ExplorerCache big = varied_cache(5000);
    // With a sink, the writer hands over its text in pieces and reports success as a bool. 5000
    // entries give enough text to need more than one piece, and the pieces joined must equal the
    // one-shot text.
    EXPECT_TRUE(write_book_cache(big, [&](std::string_view piece) {
        pieces += piece;
        ++count;
        return true;
    }));
    EXPECT_EQ(pieces, *write_book_cache(big));
    EXPECT_GT(count, 1u) << "handed over in pieces";
    EXPECT_FALSE(write_book_cache(big, [](std::string_view) { return false; })) << "a refused piece ends it";

    LichessBookResponse not_utf8;
    not_utf8.opening = LichessOpening{"A00", "\xC0\x80"};
    // Invalid UTF-8 in a value or in a key makes the writer give nullopt instead of text.
    EXPECT_EQ(write_book_cache({{kFen, not_utf8}}), std::nullopt);
    EXPECT_EQ(write_book_cache({{"\xFF", LichessBookResponse{}}}), std::nullopt);
}

TEST(BookCacheReader, ATruncatedFileNeverReads) {
    const auto text = write_book_cache(varied_cache(3));
    ASSERT_TRUE(text);
    // Every proper prefix, from the empty text up to one byte short, must be refused. ASSERT stops
    // at the first length that reads.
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
    // The stop is already requested, so even valid text gives nullopt.
    EXPECT_EQ(read_book_cache(*text, stop.get_token()), std::nullopt);
    // A fresh stop_source's token is never stopped, so the same text reads in full, showing the
    // refusal came from the stop and not from the text.
    EXPECT_TRUE(read_book_cache(*text, std::stop_source().get_token()));
}

}  // namespace
}  // namespace velmora
