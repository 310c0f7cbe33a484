// puzzle-tool: the puzzle search over a puzzle file from the command line, for scripts and benchmarks.
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "games/export.h"
#include "l10n/lang.h"
#include "puzzles/puzzle_reader.h"
#include "puzzles/search.h"
#include "settings/enums.h"

namespace {

using namespace velmora;

// Printed for an unknown command or too few arguments, with exit 2; bad option values instead go
// through Failure and give exit 1.
constexpr const char* kUsage =
    "usage: puzzle-tool search FILE [--min-rating N] [--max-rating N] [--min-popularity N] [--theme T]\n"
    "                   [--opening F] [--variation V] [--side 0|1|2] [--limit N]\n"
    "Prints the ids of the kept puzzles, one a line in file order, then the counts of rows read and\n"
    "row errors on the error stream. T and F are stored names (\"Mate\", \"ItalianGame\"); by default\n"
    "theme All, family Any, no rating or popularity bound, no limit.\n"
    "       puzzle-tool export-pdf CSV OUT [--per-page P] [--lang CODE]\n"
    "       puzzle-tool export-pgn CSV OUT [--lang CODE]\n"
    "Export every puzzle of the file, in file order, as the program does: the PDF with at most P pages of\n"
    "diagrams (default 50) and the chess font font/Alpha.ttf of the working folder; CODE is a translation\n"
    "folder (en-US, pt-BR, es, fr, cn, nl; default en-US). The PGN's moves are standard SAN in every\n"
    "language.\n";

// Thrown for any bad option or unreadable file; main catches it, prints the reason with the tool's
// name, and exits 1.
struct Failure {
    std::string reason;
};

// Takes the option's value only if the whole text reads as a T: "12x" fails because the parse must
// reach the end, and "-1" fails for an unsigned T.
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
    // Each bound starts at its extreme, so an option left out filters nothing.
    filter.min_rating = std::numeric_limits<std::int32_t>::min();
    filter.max_rating = std::numeric_limits<std::int32_t>::max();
    filter.min_popularity = std::numeric_limits<std::int32_t>::min();
    filter.result_limit = std::numeric_limits<std::uint64_t>::max();
    // Options come in name and value pairs after "search FILE", starting at argv[3].
    for (int i = 3; i < argc; i += 2) {
        const std::string_view option = argv[i];
        // An option given last, with no value after it, is refused.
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
            // The variation name is taken as given, without checking it against any list.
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
    // Set after the loop so the variation's family follows --opening, whichever order the options
    // came in.
    filter.variation.family = filter.opening;
    return filter;
}

int search(int argc, char** argv) {
    const PuzzleSearchFilter filter = read_filter(argc, argv);
    // Each kept puzzle is printed as soon as the scan finds it; the puzzle comes by value, so
    // appending the newline changes only this copy.
    const PuzzleScanCounts counts = scan_puzzle_file(argv[2], filter, {}, [](Puzzle p) {
        p.puzzle_id += '\n';
        std::fwrite(p.puzzle_id.data(), 1, p.puzzle_id.size(), stdout);
    });
    // Whether the file opened is known only after the scan returns, so this check comes after the
    // call.
    if (!counts.opened) throw Failure{std::string("cannot open ") + argv[2]};
    // Standard output is flushed before the counts are written to the error stream, so on a shared
    // terminal the ids come before the counts.
    std::fflush(stdout);
    std::fprintf(stderr, "rows read: %" PRIu64 "\nrow errors: %" PRIu64 "\n", counts.rows, counts.row_errors);
    return 0;
}

// Every row of the file that reads, in file order; rows that do not are counted on the error stream.
std::vector<Puzzle> read_all_puzzles(const char* path) {
    // Loads every puzzle into memory, since both exports take the whole list at once.
    auto reader = PuzzleReader::open(path);
    if (!reader) throw Failure{std::string("cannot open ") + path};
    std::vector<Puzzle> puzzles;
    std::uint64_t row_errors = 0;
    for (;;) {
        auto next = next_puzzle_record(*reader);
        // Each record is the file's end, a puzzle, or a row that failed to read; the last kind is
        // only counted.
        if (std::holds_alternative<PuzzleFileEnd>(next)) break;
        if (auto* puzzle = std::get_if<Puzzle>(&next)) {
            puzzles.push_back(std::move(*puzzle));
        } else {
            ++row_errors;
        }
    }
    // The error count is printed only when it is not zero.
    if (row_errors > 0) std::fprintf(stderr, "row errors: %" PRIu64 "\n", row_errors);
    return puzzles;
}

// The code must match a language code exactly; "en-US" matches, while "en" or "EN-US" does not.
Language read_language(std::string_view code) {
    for (const Language language : all_languages()) {
        if (language_code(language) == code) return language;
    }
    throw Failure{"no translation folder named '" + std::string(code) + "'"};
}

// export-pdf and export-pgn: CSV OUT, then options; --per-page only for the PDF.
int export_puzzles(int argc, char** argv, bool pdf) {
    std::uint32_t pages = 50;
    Language language = Language::English;
    // Options start at argv[4], after the command, CSV and OUT.
    for (int i = 4; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) throw Failure{std::string(option) + " needs a value"};
        const std::string_view value = argv[i + 1];
        // --per-page is accepted only for the PDF; for export-pgn it falls through to "unknown
        // option".
        if (pdf && option == "--per-page") {
            pages = read_number<std::uint32_t>(option, value);
        } else if (option == "--lang") {
            language = read_language(value);
        } else {
            throw Failure{"unknown option '" + std::string(option) + "'"};
        }
    }
    // The CSV is read only after every option is accepted, so a bad option fails before the file
    // is loaded.
    const std::vector<Puzzle> puzzles = read_all_puzzles(argv[2]);
    const ExportOutcome outcome = pdf ? export_puzzles_pdf(puzzles, pages, language, argv[3])
                                      : export_puzzles_pgn(puzzles, language, argv[3]);
    // The outcome gives exit 0 when the file was written and 1 when it was not.
    return outcome.written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    const bool exports = command == "export-pdf" || command == "export-pgn";
    // search needs at least a FILE; the exports need at least CSV and OUT.
    if (!(command == "search" && argc >= 3) && !(exports && argc >= 4)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Only Failure is caught here; any other exception leaves main uncaught.
    try {
        if (exports) return export_puzzles(argc, argv, command == "export-pdf");
        return search(argc, argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "puzzle-tool: %s\n", f.reason.c_str());
        return 1;
    }
}
