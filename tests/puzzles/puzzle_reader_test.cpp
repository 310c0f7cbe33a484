/*
 * Tests the puzzle file reader: `PuzzleReader::open` with `next_puzzle_record`, and underneath it
 * `CsvReader`, over fixture files and over bytes written into a temporary folder. Each call to
 * `next_puzzle_record` gives an end marker, a `Puzzle` or a `PuzzleRowError`. The helpers turn
 * these into `ReadOutcome` values so that a whole file's sequence of answers can be compared in
 * one assertion. The tests check several things: a bad row is reported and reading goes on with
 * the next row, a header fault fails every row, and asking again after the end still gives the
 * end. They also cover which texts parse as integers, and `CsvReader`'s round trip and record
 * length limit.
 */
#include "puzzles/puzzle_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Kind = PuzzleRowError::Kind;

// What one call answered: a puzzle's id, an error, or the end.
struct ReadOutcome {
    std::string id;  // empty unless a puzzle
    std::optional<PuzzleRowError> error;
    bool end = false;
    // The defaulted comparison lets `EXPECT_EQ` compare whole vectors of outcomes, so
    // `PuzzleRowError` must be comparable as well.
    bool operator==(const ReadOutcome&) const = default;
};

ReadOutcome puzzle(std::string id) {
    return {std::move(id), {}, false};
}
// The column defaults to empty, for errors such as `FieldCount` or `ReadFailed` that name no
// column.
ReadOutcome error(Kind kind, std::string_view column = {}) {
    return {{}, PuzzleRowError{kind, column}, false};
}
const ReadOutcome kEnd{{}, {}, true};

// googletest finds this by argument-dependent lookup and uses it to print mismatching outcomes;
// the error kind is printed as its integer value.
void PrintTo(const ReadOutcome& o, std::ostream* os) {
    if (o.end)
        *os << "end";
    else if (o.error)
        *os << "error " << int(o.error->kind) << " " << o.error->column;
    else
        *os << "puzzle " << o.id;
}

// A puzzle is reduced to its id, so comparisons here check only which row was read; the field
// values are checked separately.
ReadOutcome outcome(const std::variant<PuzzleFileEnd, Puzzle, PuzzleRowError>& next) {
    if (const auto* p = std::get_if<Puzzle>(&next)) return puzzle(p->puzzle_id);
    if (const auto* e = std::get_if<PuzzleRowError>(&next)) return {{}, *e, false};
    return kEnd;
}

// Every call's outcome up to and including two ends.
std::vector<ReadOutcome> read_all(const fs::path& path) {
    // If the file cannot be opened, the test is marked failed and an empty list comes back.
    auto reader = PuzzleReader::open(path);
    EXPECT_TRUE(reader) << path;
    std::vector<ReadOutcome> out;
    if (!reader) return out;
    // The cap of 1000 calls keeps a reader that never reports the end from hanging the test.
    while (out.size() < 1000) {
        out.push_back(outcome(next_puzzle_record(*reader)));
        if (out.back().end) {
            // One more call after the first end checks that the end repeats rather than restarting
            // or failing.
            out.push_back(outcome(next_puzzle_record(*reader)));
            break;
        }
    }
    return out;
}

// Unlike `read_all`, this silently skips row errors and returns an empty list without failing when
// the file cannot be opened.
std::vector<Puzzle> puzzles_of(const fs::path& path) {
    std::vector<Puzzle> out;
    auto reader = PuzzleReader::open(path);
    if (!reader) return out;
    for (;;) {
        auto next = next_puzzle_record(*reader);
        if (std::holds_alternative<PuzzleFileEnd>(next)) break;
        if (auto* p = std::get_if<Puzzle>(&next)) out.push_back(std::move(*p));
    }
    return out;
}

Puzzle find(const std::vector<Puzzle>& puzzles, std::string_view id) {
    for (const Puzzle& p : puzzles)
        if (p.puzzle_id == id) return p;
    // A default `Puzzle` is returned after the failure is recorded, so the caller's field checks
    // fail as well instead of crashing.
    ADD_FAILURE() << "no puzzle " << id;
    return {};
}

TEST(PuzzleFile, TrickyRowsOneByOne) {
    // Each error is followed by the next row's puzzle, showing that one bad row does not stop
    // reading: a short row, an overlong row, bad integers in two columns, bytes that are not
    // UTF-8, and an unclosed quote.
    const std::vector<ReadOutcome> expected = {
        puzzle("00sHx"),
        puzzle("q-comma"),
        puzzle("q-break"),
        puzzle("crlf"),
        puzzle("ints"),
        error(Kind::FieldCount),
        puzzle("after-short"),
        error(Kind::TooLong),
        puzzle("after-long"),
        error(Kind::BadInteger, "Rating"),
        error(Kind::BadInteger, "NbPlays"),
        puzzle("min-int"),
        error(Kind::NotUtf8, "Themes"),
        puzzle("utf8"),
        error(Kind::UnclosedQuote),
        puzzle("last"),
        kEnd,
        kEnd,
    };
    EXPECT_EQ(read_all(test::puzzle_fixture("tricky.csv")), expected);
}

TEST(PuzzleFile, TrickyFieldValues) {
    const auto puzzles = puzzles_of(test::puzzle_fixture("tricky.csv"));
    const Puzzle first = find(puzzles, "00sHx");
    EXPECT_EQ(first.fen, "q3k1nr/1pp1nQpp/3p4/1P2p3/4P3/B1PP1b2/B5PP/5K2 b k - 0 17");
    EXPECT_EQ(first.moves, "e8d7 a2e6 d7d8 f7f8");
    EXPECT_EQ(first.rating, 1760);
    EXPECT_EQ(first.rd, 80);
    EXPECT_EQ(first.popularity, 83);
    EXPECT_EQ(first.nb_plays, 72);
    EXPECT_EQ(first.themes, "mate mateIn2 middlegame short");
    EXPECT_EQ(first.game_url, "https://lichess.org/yyznGmXs/black#34");
    EXPECT_EQ(first.opening_tags, "Italian_Game Italian_Game_Classical_Variation");

    // The quoted comma stays inside `Themes` instead of splitting the field, and an absent last
    // field reads as empty.
    EXPECT_EQ(find(puzzles, "q-comma").themes, "crushing,hangingPiece long");
    EXPECT_EQ(find(puzzles, "q-comma").fen, "r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24");
    EXPECT_EQ(find(puzzles, "q-comma").opening_tags, "");
    // Doubled quotes inside a quoted field come back as single quotes, and a quoted line break
    // stays in the value.
    EXPECT_EQ(find(puzzles, "q-break").themes, "endgame \"rook\"\nshort");
    // The CR of a CR LF line end is not kept in the last field.
    EXPECT_EQ(find(puzzles, "crlf").opening_tags, "");
    EXPECT_EQ(find(puzzles, "crlf").game_url, "https://lichess.org/def#20");

    const Puzzle ints = find(puzzles, "ints");
    EXPECT_EQ(ints.rating, 1500);
    EXPECT_EQ(ints.rd, -5);
    EXPECT_EQ(ints.popularity, -87);
    EXPECT_EQ(ints.nb_plays, 12);
    // Both ends of the 32-bit range are accepted in any integer column.
    EXPECT_EQ(find(puzzles, "min-int").popularity, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(find(puzzles, "min-int").nb_plays, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(find(puzzles, "utf8").opening_tags,
              "D\xC3\xA9"
              "fense_\xE7\x8E\x8B");
    EXPECT_EQ(find(puzzles, "last").rating, 1508);
}

TEST(PuzzleFile, ColumnsFoundByName) {
    // The same three puzzles must come from files whose columns stand in another order, since
    // columns are matched by header name.
    const auto expected = puzzles_of(test::puzzle_fixture("public_order.csv"));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[1].opening_tags, "Sicilian_Defense Sicilian_Defense_Najdorf_Variation");
    EXPECT_EQ(puzzles_of(test::puzzle_fixture("other_order.csv")), expected);

    auto without_tags = expected;
    for (Puzzle& p : without_tags) p.opening_tags.clear();
    // A file without the `OpeningTags` column still reads, with empty tags.
    EXPECT_EQ(puzzles_of(test::puzzle_fixture("no_opening_tags.csv")), without_tags);
}

TEST(PuzzleFile, HeaderThatFailsEveryRow) {
    struct Case {
        const char* file;
        ReadOutcome row;
    };
    const Case cases[] = {
        {"no_themes.csv", error(Kind::MissingColumn, "Themes")},
        {"duplicate_header.csv", error(Kind::DuplicateColumn, "Rating")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A header fault yields the same error once for each of the three rows, then the end
        // twice.
        EXPECT_EQ(read_all(test::puzzle_fixture(c.file)),
                  (std::vector<ReadOutcome>{c.row, c.row, c.row, kEnd, kEnd}));
    }
    // A header with no rows gives the end at once, not an error.
    EXPECT_EQ(read_all(test::puzzle_fixture("header_only.csv")), (std::vector<ReadOutcome>{kEnd, kEnd}));
}

class PuzzleFileOnDisk : public ::testing::Test {
  protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder.path() / name;
        // Binary mode keeps every byte as written, so line ends and byte counts are exactly those
        // of the string.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    test::TempFolder folder;
};

TEST_F(PuzzleFileOnDisk, MissingFileAndReadFailure) {
    EXPECT_FALSE(PuzzleReader::open(folder.path() / "absent.csv"));
    // A folder opens but every read fails: one error, then the end for good.
    EXPECT_EQ(read_all(folder.path()), (std::vector<ReadOutcome>{error(Kind::ReadFailed), kEnd, kEnd}));
}

TEST_F(PuzzleFileOnDisk, EmptyFileAndByteOrderMark) {
    // An empty file has no header at all, yet it reads as an end and not as an error.
    EXPECT_EQ(read_all(write("empty.csv", "")), (std::vector<ReadOutcome>{kEnd, kEnd}));
    const std::string header =
        "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl\n";
    const std::string row = "x1,8/8/8/8/8/5k2/8/4K2R w K - 0 1,e1g1,1500,75,60,300,endgame,https://x\n";
    // The three leading bytes are skipped before the header, so the first column is still found as
    // `PuzzleId`.
    EXPECT_EQ(read_all(write("bom.csv", "\xEF\xBB\xBF" + header + row)),
              (std::vector<ReadOutcome>{puzzle("x1"), kEnd, kEnd}));
}

TEST_F(PuzzleFileOnDisk, IntegerFields) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Accepted texts are an optional sign with decimal digits, or an unsigned lower-case `0x` hex
    // number, within the signed 32-bit range. For example, `0x5DC` is 5·256 + 13·16 + 12 = 1500,
    // and `2147483648` is one past the maximum. Spaces, other characters, an upper-case `X`, a
    // signed hex number and missing digits are all rejected.
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"1500", 1500},
        {"00000001", 1},
        {"99999999", 99999999},
        {"123456789", 123456789},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::nullopt},
        {"+5", 5},
        {"-87", -87},
        {"-0", 0},
        {"0x5DC", 1500},
        {"0x5dc", 1500},
        {"0x7FFFFFFF", 2147483647},
        {"0x80000000", std::nullopt},
        {"0X5DC", std::nullopt},
        {"-0x5", std::nullopt},
        {"0x", std::nullopt},
        {"0x-5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {" 1500", std::nullopt},
        {"1500 ", std::nullopt},
        {"15a0", std::nullopt},
        {"1/2", std::nullopt},
        {"12:4", std::nullopt},
        {"1.5", std::nullopt},
        {"1\xC3\xA9", std::nullopt},
    };
    std::string bytes = "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl\n";
    // Each case becomes one row in file order, with its text in `Rating`, so the i-th call must
    // answer the i-th case.
    for (const auto& c : cases) bytes += std::string("id,fen,moves,") + c.text + ",0,0,0,themes,url\n";
    auto reader = PuzzleReader::open(write("numbers.csv", bytes));
    ASSERT_TRUE(reader);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const auto next = next_puzzle_record(*reader);
        if (c.value) {
            ASSERT_TRUE(std::holds_alternative<Puzzle>(next));
            EXPECT_EQ(std::get<Puzzle>(next).rating, *c.value);
        } else {
            EXPECT_EQ(outcome(next), error(Kind::BadInteger, "Rating"));
        }
    }
}

// Quoting, CR LF and overlong records over a file many buffers long, against a writer that quotes
// every field that needs it.
TEST_F(PuzzleFileOnDisk, CsvReadsBackWhatAWriterWrote) {
    // The fixed seed makes the same bytes on every run, so a failing record index can be
    // reproduced.
    std::mt19937 random(7);
    // Half the records need quotes; the others, with more and longer fields, are split in place.
    const std::vector<std::string> tricky = {"a", "b", ",", "\"", "\n", "\r", " ", "x"};
    const std::vector<std::string> plain = {"a", "7", " ", "-", "\r", "\xC3\xA9", "\xE7\x8E\x8B", "#"};
    bool quoting = false;
    auto field = [&] {
        const auto& alphabet = quoting ? tricky : plain;
        std::string f;
        const int length = int(random() % (quoting ? 12 : 40));
        for (int i = 0; i < length; ++i) f += alphabet[random() % alphabet.size()];
        if (!quoting && !f.empty() && f.back() == '\r') f.back() = 'r';  // CR before a line end ends it
        return f;
    };
    auto quoted = [](const std::string& f) {
        // A field is quoted only if it holds a comma, quote, LF or CR, and quotes inside it are
        // doubled.
        if (f.find_first_of(",\"\n\r") == std::string::npos) return f;
        std::string q = "\"";
        for (char c : f) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    std::vector<std::vector<std::string>> records;
    std::string bytes;
    while (bytes.size() < 600 * 1024) {
        std::vector<std::string> record;
        quoting = random() % 2;
        const int count = 1 + int(random() % (quoting ? 5 : 20));
        for (int i = 0; i < count; ++i) record.push_back(field());
        if (record.size() == 1 && record[0].empty()) record[0] = "x";  // an empty line is no record
        std::string line;
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i) line += ',';
            line += quoted(record[i]);
        }
        // CR LF and LF line ends are mixed at random within the same file.
        bytes += line + (random() % 2 ? "\r\n" : "\n");
        records.push_back(std::move(record));
    }
    const fs::path path = write("round.csv", bytes);
    // Both split strategies must give identical records, and after the end both must report
    // exactly the file's length as consumed and as the size.
    for (auto split : {CsvReader::Split::Fastest, CsvReader::Split::Baseline}) {
        SCOPED_TRACE(split == CsvReader::Split::Fastest ? "fastest" : "baseline");
        auto reader = CsvReader::open(path, split);
        ASSERT_TRUE(reader);
        for (std::size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(reader->next(), CsvReader::Status::Record) << "record " << i;
            const auto fields = reader->fields();
            ASSERT_EQ(std::vector<std::string>(fields.begin(), fields.end()), records[i]) << "record " << i;
        }
        EXPECT_EQ(reader->next(), CsvReader::Status::EndOfFile);
        EXPECT_EQ(reader->bytes_consumed(), bytes.size());
        EXPECT_EQ(reader->file_size(), bytes.size());
    }
}

TEST_F(PuzzleFileOnDisk, CsvRecordLengthLimit) {
    // `kMaxRecord` is inclusive: a record of exactly that many bytes, not counting its line end,
    // is read; one byte more gives `TooLong` and reading resumes at the next line. This holds even
    // without a final line end.
    const std::size_t max = CsvReader::kMaxRecord;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<CsvReader::Status> statuses;
        std::vector<std::size_t> sizes;  // of the records' first field
    };
    using S = CsvReader::Status;
    const std::string longest(max, 'a');
    const std::string one_more(max + 1, 'a');
    const Case cases[] = {
        {"longest record, CR LF", longest + "\r\nb\n", {S::Record, S::Record, S::EndOfFile}, {max, 1}},
        {"one byte more", one_more + "\nb\n", {S::TooLong, S::Record, S::EndOfFile}, {1}},
        {"longest record at the end", longest, {S::Record, S::EndOfFile}, {max}},
        {"over-long line far past the buffer",
         std::string(5 * max, 'a') + "\nb",
         {S::TooLong, S::Record, S::EndOfFile},
         {1}},
        {"open quote runs past the limit",
         "\"" + longest + "\nb\n",
         {S::TooLong, S::Record, S::EndOfFile},
         {1}},
        {"open quote resumes after its own line",
         "\"x\nb\nc\n" + longest + "\n",
         {S::TooLong, S::Record, S::Record, S::Record, S::EndOfFile},
         {1, 1, max}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = CsvReader::open(write("limit.csv", c.bytes));
        ASSERT_TRUE(reader);
        std::vector<std::size_t> sizes;
        for (S expected : c.statuses) {
            const S status = reader->next();
            EXPECT_EQ(status, expected);
            // Sizes are recorded only for `Record` statuses, so `sizes` lists the first fields of
            // the records read.
            if (status == S::Record) sizes.push_back(reader->fields()[0].size());
        }
        EXPECT_EQ(sizes, c.sizes);
    }
}

}  // namespace
}  // namespace velmora
