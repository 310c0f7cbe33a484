/*
 * Runs scan_puzzle_file over fixture CSV files and generated files, collecting the ids of the
 * puzzles passed to its callback along with the counts it returns. Each filter case starts from
 * the search tab's default filter, changes one or two fields and expects an exact list of ids in
 * file order. The cases cover rating and popularity bounds, themes, opening families, sides,
 * variations and the result limit. Other tests check row and error counts on malformed input, a
 * missing or unreadable path, the limit and a stop request on a large generated file, and progress
 * reports.
 */
#include "puzzles/search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The search tab's filter at start: theme All, family Any, 0 to 3000, popularity from -100.
PuzzleSearchFilter default_filter() {
    PuzzleSearchFilter f;
    // 5000 is the cap that the default-limit test relies on: a 5010-row file stops at p4999.
    f.result_limit = 5000;
    f.min_rating = 0;
    f.max_rating = 3000;
    f.min_popularity = -100;
    return f;
}

struct Scan {
    std::vector<std::string> ids;
    PuzzleScanCounts counts;
};

// Wraps the callback form so each test gets the ids in the order they were kept. The stop token
// defaults to one that never fires.
Scan scan(const fs::path& path, const PuzzleSearchFilter& filter, std::stop_token stop = {}) {
    Scan s;
    s.counts = scan_puzzle_file(path, filter, stop, [&](Puzzle p) { s.ids.push_back(p.puzzle_id); });
    return s;
}

using Ids = std::vector<std::string>;

TEST(PuzzleSearch, FilterCases) {
    struct Case {
        const char* name;
        void (*change)(PuzzleSearchFilter&);
        Ids expected;
    };
    const Case cases[] = {
        {"defaults keep every rating in range",
         [](PuzzleSearchFilter&) {},
         {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f10", "f11"}},
        {"min above max keeps nothing",
         [](PuzzleSearchFilter& f) {
             // An inverted range is not swapped, so it matches no rating at all.
             f.min_rating = 2000;
             f.max_rating = 1000;
         },
         {}},
        {"both rating ends inclusive",
         [](PuzzleSearchFilter& f) { f.min_rating = f.max_rating = 3000; },
         {"f5"}},
        {"rating 0 at the lower end", [](PuzzleSearchFilter& f) { f.max_rating = 0; }, {"f6"}},
        {"minimum popularity inclusive", [](PuzzleSearchFilter& f) { f.min_popularity = 90; }, {"f1", "f4"}},
        {"negative minimum popularity",
         [](PuzzleSearchFilter& f) { f.min_popularity = -87; },
         {"f1", "f2", "f3", "f4", "f5", "f7", "f8", "f10", "f11"}},
        {"mate keeps mateInN but not backRankMate",
         [](PuzzleSearchFilter& f) {
             f.theme = PuzzleTheme::Mate;
             // Raised above the default 3000 so that f9, which the default excludes, can appear.
             // Since the theme only narrows the results, f9 must be rated between 3000 and 4500.
             f.max_rating = 4500;
         },
         {"f1", "f5", "f9"}},
        {"master keeps masterVsMaster",
         [](PuzzleSearchFilter& f) { f.theme = PuzzleTheme::Master; },
         {"f3", "f4"}},
        {"family Any ignores a stored side",
         [](PuzzleSearchFilter& f) {
             f.theme = PuzzleTheme::Mate;
             f.max_rating = 4500;
             // Side 1 would narrow a Sicilian search to f1 and f3, but with family Any the result
             // is the same as without it.
             f.side = 1;
         },
         {"f1", "f5", "f9"}},
        {"family Any ignores a stored variation",
         [](PuzzleSearchFilter& f) {
             // f3 and f4 still both match, so the variation is ignored while the family stays Any.
             f.variation = {"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian};
             f.theme = PuzzleTheme::Master;
         },
         {"f3", "f4"}},
        {"Indian_Defense is in every Indian defence",
         [](PuzzleSearchFilter& f) { f.opening = OpeningFamily::IndianDefense; },
         {"f4", "f5", "f6", "f11"}},
        {"Slav_Defense keeps the Semi-Slav",
         [](PuzzleSearchFilter& f) { f.opening = OpeningFamily::SlavDefense; },
         {"f7"}},
        {"Modern_Defense in a King's Gambit variation",
         [](PuzzleSearchFilter& f) { f.opening = OpeningFamily::ModernDefense; },
         {"f8"}},
        {"Sicilian, any side",
         [](PuzzleSearchFilter& f) { f.opening = OpeningFamily::Sicilian; },
         {"f1", "f3", "f10"}},
        {"Sicilian, no side stored",
         [](PuzzleSearchFilter& f) {
             f.opening = OpeningFamily::Sicilian;
             // kNoSide gives the same three rows as the default side.
             f.side = kNoSide;
         },
         {"f1", "f3", "f10"}},
        {"Sicilian, White: the game address names black",
         [](PuzzleSearchFilter& f) {
             f.opening = OpeningFamily::Sicilian;
             // Side 1 keeps only the family's rows whose game address names black, which are f1
             // and f3.
             f.side = 1;
         },
         {"f1", "f3"}},
        {"Sicilian, Black: the game address does not name black",
         [](PuzzleSearchFilter& f) {
             f.opening = OpeningFamily::Sicilian;
             // Side 2 keeps the rest of the family, f10.
             f.side = 2;
         },
         {"f10"}},
        {"an unknown side counts as Black",
         [](PuzzleSearchFilter& f) {
             f.opening = OpeningFamily::Sicilian;
             // A side value that is neither 1 nor 2 gives the same f10 as side 2.
             f.side = 7;
         },
         {"f10"}},
        {"a specific variation",
         [](PuzzleSearchFilter& f) {
             f.opening = OpeningFamily::Sicilian;
             // Narrows the Sicilian family to the one row tagged with this variation.
             f.variation = {"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian};
         },
         {"f1"}},
        {"a variation of another family is searched by its name",
         [](PuzzleSearchFilter& f) {
             f.opening = OpeningFamily::Sicilian;
             // The name is matched even though it belongs to the King's Indian and not to the
             // selected Sicilian family, so f4 comes back.
             f.variation = {"Kings_Indian_Defense_Normal_Variation", OpeningFamily::KingsIndianDefense};
         },
         {"f4"}},
        {"limit ends the scan", [](PuzzleSearchFilter& f) { f.result_limit = 2; }, {"f1", "f2"}},
        {"limit 0 keeps nothing", [](PuzzleSearchFilter& f) { f.result_limit = 0; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleSearchFilter filter = default_filter();
        c.change(filter);
        // Each case rescans the file from the start, and the expected ids are in file order, so
        // order is checked as well as membership.
        EXPECT_EQ(scan(test::puzzle_fixture("filters.csv"), filter).ids, c.expected);
    }
}

TEST(PuzzleSearch, CountsRowsAndErrors) {
    PuzzleSearchFilter filter = default_filter();
    // The widest bounds, so that only malformed rows, not the filter, drop anything from
    // tricky.csv.
    filter.min_popularity = std::numeric_limits<std::int32_t>::min();
    filter.max_rating = std::numeric_limits<std::int32_t>::max();
    const Scan s = scan(test::puzzle_fixture("tricky.csv"), filter);
    EXPECT_TRUE(s.counts.opened);
    EXPECT_EQ(s.ids, (Ids{"00sHx", "q-comma", "q-break", "crlf", "ints", "after-short", "after-long",
                          "min-int", "utf8", "last"}));
    // 16 rows counted = 10 kept + 6 errors, so here every counted row is either kept or an error.
    EXPECT_EQ(s.counts.rows, 16u);
    EXPECT_EQ(s.counts.row_errors, 6u);
    EXPECT_EQ(s.counts.kept, 10u);
}

TEST(PuzzleSearch, MissingFileAndReadFailureKeepNothing) {
    test::TempFolder folder;
    const Scan missing = scan(folder.path() / "absent.csv", default_filter());
    EXPECT_FALSE(missing.counts.opened);
    EXPECT_TRUE(missing.ids.empty());
    const Scan failing = scan(folder.path(), default_filter());  // a folder: every read fails
    EXPECT_TRUE(failing.counts.opened);
    // Opening succeeds, yet the first read fails, and that counts as one row that is also one
    // error.
    EXPECT_EQ(failing.counts.rows, 1u);
    EXPECT_EQ(failing.counts.row_errors, 1u);
}

class LargeFile : public ::testing::Test {
  protected:
    // `rows` well-formed rows numbered from 0, with a broken one after row `broken_after`.
    fs::path write(int rows, int broken_after) {
        const fs::path path = folder.path() / "large.csv";
        std::ofstream out(path, std::ios::binary);
        // The header gives the column order. Every row has deviation 75, popularity 60 and the
        // themes endgame short.
        out << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags\n";
        for (int i = 0; i < rows; ++i) {
            // The rating cycles with period 2000: row 0 is 600, row 1999 is 2599 and row 2000 is
            // 600 again.
            out << "p" << i << ",8/8/8/8/8/5k2/8/4K2R w K - 0 1,e1g1 f3e3," << 600 + i % 2000
                << ",75,60,300,endgame short,https://lichess.org/x" << i << "#20,\n";
            // The broken row has only two fields, so the scan counts it as an error. A
            // broken_after of -1 never matches, so no broken row is written.
            if (i == broken_after) out << "broken,row\n";
        }
        return path;
    }
    test::TempFolder folder;
};

TEST_F(LargeFile, DefaultLimitKeepsTheFirstWellFormedRows) {
    // The file holds p0 to p100, then the broken row, then p101 onward. The 5000 limit is reached
    // at p4999.
    const Scan s = scan(write(5010, 100), default_filter());
    ASSERT_EQ(s.ids.size(), 5000u);
    EXPECT_EQ(s.ids.front(), "p0");
    EXPECT_EQ(s.ids.back(), "p4999");
    // 5001 = 5000 kept rows + the broken one, so rows after p4999 are never read.
    EXPECT_EQ(s.counts.rows, 5001u);  // stopped at the limit
    EXPECT_EQ(s.counts.row_errors, 1u);
}

TEST_F(LargeFile, StopRequestEndsTheScan) {
    const fs::path path = write(20000, -1);
    std::stop_source source;
    std::vector<std::string> ids;
    PuzzleSearchFilter filter = default_filter();
    // No practical limit, so only the stop request can end this scan early.
    filter.result_limit = std::numeric_limits<std::uint64_t>::max();
    const auto counts = scan_puzzle_file(path, filter, source.get_token(), [&](Puzzle p) {
        ids.push_back(p.puzzle_id);
        // The stop is requested inside the callback for the tenth puzzle. A row count of 10 shows
        // that no further row was read after it.
        if (ids.size() == 10) source.request_stop();
    });
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(counts.rows, 10u);
}

TEST_F(LargeFile, ProgressCountsBytesAndKeptPuzzles) {
    const fs::path path = write(20000, -1);
    PuzzleSearchFilter filter = default_filter();
    // 600 + i % 2000 <= 1099 holds for 500 of every 2000 rows, so 20000 rows give 10 × 500 = 5000
    // kept.
    filter.max_rating = 1099;  // rows 0-499 of every 2000
    filter.result_limit = std::numeric_limits<std::uint64_t>::max();
    std::vector<PuzzleScanProgress> seen;
    std::uint64_t kept = 0;
    scan_puzzle_file(
        path, filter, {}, [&](Puzzle) { ++kept; }, [&](const PuzzleScanProgress& p) { seen.push_back(p); });
    // At least three reports, so an early partial one and the final one both exist.
    ASSERT_GE(seen.size(), 3u);
    const auto size = fs::file_size(path);
    // Reports never go backwards in bytes or kept count. Each report from the second on carries
    // the full file size.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].file_size, size);
        EXPECT_GE(seen[i].bytes_read, seen[i - 1].bytes_read);
        EXPECT_GE(seen[i].kept, seen[i - 1].kept);
    }
    // The first report comes before the end of the file, and the last one comes at exactly its
    // size.
    EXPECT_LT(seen.front().bytes_read, size);
    EXPECT_EQ(seen.back().bytes_read, size);
    EXPECT_EQ(seen.back().kept, 5000u);
    EXPECT_EQ(kept, 5000u);
}

}  // namespace
}  // namespace velmora
