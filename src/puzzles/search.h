#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

#include "app/message.h"
#include "puzzles/puzzle_reader.h"
#include "puzzles/search_tab.h"

namespace velmora {

// A filter made ready for testing rows: the opening text and side test decided once.
struct PuzzleMatcher {
    enum class SideTest { None, GameUrlHasBlack, GameUrlLacksBlack };

    bool opening_test = false;
    std::string opening_text;  // the specific variation's name, else the family's tag
    SideTest side_test = SideTest::None;
    std::int32_t min_rating = 0;
    std::int32_t max_rating = 0;
    std::int32_t min_popularity = 0;
    std::string theme_key;
};

PuzzleMatcher make_matcher(const PuzzleSearchFilter& filter);

// The tests in order, each ending at the first failure: opening, side, rating range, popularity, theme.
bool matches(const PuzzleMatcher& matcher, const PuzzleRow& row);

// Where one scan stands.
struct PuzzleScanProgress {
    std::uint64_t bytes_read = 0;
    std::uint64_t file_size = 0;
    std::uint64_t kept = 0;
};

// What one scan read.
struct PuzzleScanCounts {
    bool opened = false;
    std::uint64_t rows = 0;  // data rows read, row errors included
    std::uint64_t row_errors = 0;
    std::uint64_t kept = 0;
};

// Streams the puzzle file at `path` from its first row, hands each row that passes `filter` and can
// be played (its FEN reads and its first move is legal there) to `keep` in file order, and stops at
// the end of the file, at a stop request, or as soon as the kept count reaches the filter's result
// limit (a limit of 0 keeps nothing). Rows that cannot be read are dropped; a read failure ends the
// scan with what was kept. `progress`, when given, is called every few thousand rows.
PuzzleScanCounts scan_puzzle_file(const std::filesystem::path& path, const PuzzleSearchFilter& filter,
                                  std::stop_token stop, const std::function<void(Puzzle)>& keep,
                                  const std::function<void(const PuzzleScanProgress&)>& progress = {});

// The search job, on a thread of its own: scans the puzzle file at `path`, sends SearchProgress at
// most ten times a second, then SearchFinished with the kept puzzles (an empty list when the file
// does not open). When the loop closes it stops and sends nothing more.
Task search_puzzle_file(PuzzleSearchFilter filter, std::filesystem::path path);

}  // namespace velmora
