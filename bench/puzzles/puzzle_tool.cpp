// puzzle-tool: the puzzle search over a puzzle file from the command line, for scripts and benchmarks.
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "puzzles/search.h"
#include "settings/enums.h"

namespace {

using namespace velmora;

constexpr const char* kUsage =
    "usage: puzzle-tool search FILE [--min-rating N] [--max-rating N] [--min-popularity N] [--theme T]\n"
    "                   [--opening F] [--variation V] [--side 0|1|2] [--limit N]\n"
    "Prints the ids of the kept puzzles, one a line in file order, then the counts of rows read and\n"
    "row errors on the error stream. T and F are stored names (\"Mate\", \"ItalianGame\"); by default\n"
    "theme All, family Any, no rating or popularity bound, no limit.\n";

struct Failure {
    std::string reason;
};

template <class T>
T read_number(std::string_view option, std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        throw Failure{std::string(option) + " takes a number, not '" + std::string(text) + "'"};
    return value;
}

PuzzleSearchFilter read_filter(int argc, char** argv) {
    PuzzleSearchFilter filter;
    filter.min_rating = std::numeric_limits<std::int32_t>::min();
    filter.max_rating = std::numeric_limits<std::int32_t>::max();
    filter.min_popularity = std::numeric_limits<std::int32_t>::min();
    filter.result_limit = std::numeric_limits<std::uint64_t>::max();
    for (int i = 3; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) throw Failure{std::string(option) + " needs a value"};
        const std::string_view value = argv[i + 1];
        if (option == "--min-rating") {
            filter.min_rating = read_number<std::int32_t>(option, value);
        } else if (option == "--max-rating") {
            filter.max_rating = read_number<std::int32_t>(option, value);
        } else if (option == "--min-popularity") {
            filter.min_popularity = read_number<std::int32_t>(option, value);
        } else if (option == "--theme") {
            const auto theme = parse_puzzle_theme(value);
            if (!theme) throw Failure{"no theme named '" + std::string(value) + "'"};
            filter.theme = *theme;
        } else if (option == "--opening") {
            const auto family = parse_opening_family(value);
            if (!family) throw Failure{"no opening family named '" + std::string(value) + "'"};
            filter.opening = *family;
        } else if (option == "--variation") {
            filter.variation.name = std::string(value);
        } else if (option == "--side") {
            const auto side = read_number<unsigned>(option, value);
            if (side > 2) throw Failure{"--side takes 0, 1 or 2"};
            filter.side = static_cast<std::uint8_t>(side);
        } else if (option == "--limit") {
            filter.result_limit = read_number<std::uint64_t>(option, value);
        } else {
            throw Failure{"unknown option '" + std::string(option) + "'"};
        }
    }
    filter.variation.family = filter.opening;
    return filter;
}

int search(int argc, char** argv) {
    const PuzzleSearchFilter filter = read_filter(argc, argv);
    const PuzzleScanCounts counts = scan_puzzle_file(argv[2], filter, {}, [](Puzzle p) {
        p.puzzle_id += '\n';
        std::fwrite(p.puzzle_id.data(), 1, p.puzzle_id.size(), stdout);
    });
    if (!counts.opened) throw Failure{std::string("cannot open ") + argv[2]};
    std::fflush(stdout);
    std::fprintf(stderr, "rows read: %" PRIu64 "\nrow errors: %" PRIu64 "\n", counts.rows, counts.row_errors);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string_view(argv[1]) != "search") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        return search(argc, argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "puzzle-tool: %s\n", f.reason.c_str());
        return 1;
    }
}
