/*
 * Runs the puzzle search. make_matcher turns the tab's filter into fixed substring and range
 * tests. scan_puzzle_file reads rows as views, tests each one and copies only those it keeps.
 * search_puzzle_file wraps the scan in a streamed task that sends throttled progress and the kept
 * list to the message sink.
 */
#include "puzzles/search.h"

#include <chrono>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "puzzles/puzzle_controller.h"
#include "settings/themes.h"

namespace velmora {

namespace {

// The scan reports progress each time the row count is a multiple of this; the task then drops
// reports that come closer together than kProgressInterval.
constexpr std::uint64_t kProgressRows = 4096;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

PuzzleMatcher make_matcher(const PuzzleSearchFilter& filter) {
    PuzzleMatcher m;
    // The side test is set only together with an opening test; with Any opening, the side is
    // ignored.
    if (filter.opening != OpeningFamily::Any) {
        m.opening_test = true;
        m.opening_text = is_specific_variation(filter.variation.name)
                             ? filter.variation.name
                             : std::string(opening_tag_name(filter.opening));
        // kNoSide and 0 both mean no side test. 1 wants "black" in the game link, and any other
        // value wants it absent.
        const std::uint8_t side = filter.side == kNoSide ? 0 : filter.side;
        m.side_test = side == 0   ? PuzzleMatcher::SideTest::None
                      : side == 1 ? PuzzleMatcher::SideTest::GameUrlHasBlack
                                  : PuzzleMatcher::SideTest::GameUrlLacksBlack;
    }
    m.min_rating = filter.min_rating;
    m.max_rating = filter.max_rating;
    m.min_popularity = filter.min_popularity;
    m.theme_key = std::string(puzzle_theme_key(filter.theme));
    return m;
}

bool matches(const PuzzleMatcher& m, const PuzzleRow& row) {
    using SideTest = PuzzleMatcher::SideTest;
    // All text tests are plain substring searches; an empty theme_key matches every row, since
    // finding an empty part always succeeds.
    if (m.opening_test && !contains(row.opening_tags, m.opening_text)) return false;
    if (m.side_test != SideTest::None &&
        contains(row.game_url, "black") != (m.side_test == SideTest::GameUrlHasBlack))
        return false;
    return row.rating >= m.min_rating && row.rating <= m.max_rating && row.popularity >= m.min_popularity &&
           contains(row.themes, m.theme_key);
}

PuzzleScanCounts scan_puzzle_file(const std::filesystem::path& path, const PuzzleSearchFilter& filter,
                                  std::stop_token stop, const std::function<void(Puzzle)>& keep,
                                  const std::function<void(const PuzzleScanProgress&)>& progress) {
    PuzzleScanCounts counts;
    auto reader = PuzzleReader::open(path);
    if (!reader) return counts;
    counts.opened = true;
    const PuzzleMatcher matcher = make_matcher(filter);
    // The limit is checked before each read, so a limit of 0 reads no row; the stop token is
    // polled once per row.
    while (counts.kept < filter.result_limit && !stop.stop_requested()) {
        auto next = next_puzzle_row(*reader);
        if (std::holds_alternative<PuzzleFileEnd>(next)) break;
        ++counts.rows;
        if (const auto* row = std::get_if<PuzzleRow>(&next)) {
            // The matcher runs first, so the position check runs only on rows that pass it.
            if (matches(matcher, *row) && puzzle_start(row->fen, row->moves)) {
                keep(row->to_puzzle());
                ++counts.kept;
            }
        } else {
            // Counts every kind of PuzzleRowError, a read failure among them.
            ++counts.row_errors;
        }
        if (progress && counts.rows % kProgressRows == 0)
            progress({reader->bytes_read(), reader->file_size(), counts.kept});
    }
    // Sent once more after the loop, whatever ended it; the task's throttle may still drop it.
    if (progress) progress({reader->bytes_read(), reader->file_size(), counts.kept});
    return counts;
}

Task search_puzzle_file(PuzzleSearchFilter filter, std::filesystem::path path) {
    return Task::stream([filter = std::move(filter), path = std::move(path)](
                            std::stop_token stop, const runtime::Sink<Message>& sink) {
        std::vector<Puzzle> kept;
        // Because the clock starts now, no progress is sent during the first 100 ms.
        auto last_report = std::chrono::steady_clock::now();
        auto report = [&](const PuzzleScanProgress& p) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last_report < kProgressInterval) return;
            last_report = now;
            sink.try_send(msg::SearchProgress{p.bytes_read, p.file_size, p.kept});
        };
        try {
            scan_puzzle_file(
                path, filter, stop, [&](Puzzle p) { kept.push_back(std::move(p)); }, report);
        } catch (...) {
            // The tab waits for the end of its search whatever happened.
            sink.send(msg::SearchFinished{std::nullopt});
            // Rethrown after the notice, so the task still ends with the error.
            throw;
        }
        // A stopped search sends nothing, not even the partial list.
        if (stop.stop_requested()) return;
        sink.send(msg::SearchFinished{std::move(kept)});
    });
}

}  // namespace velmora
