#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "puzzles/csv.h"
#include "puzzles/puzzles.h"

namespace velmora {

// A row of the puzzle file as views into the reader's buffer, valid until the next read. The scan
// tests rows in this form and copies only those it keeps.
struct PuzzleRow {
    std::string_view puzzle_id;
    std::string_view fen;
    std::string_view moves;
    std::int32_t rating = 0;
    std::int32_t rd = 0;
    std::int32_t popularity = 0;
    std::int32_t nb_plays = 0;
    std::string_view themes;
    std::string_view game_url;
    std::string_view opening_tags;

    Puzzle to_puzzle() const;
};

// Why a row was not read; `column` names the header column at fault, where there is one.
struct PuzzleRowError {
    enum class Kind {
        FieldCount,
        NotUtf8,
        BadInteger,
        DuplicateColumn,
        MissingColumn,
        TooLong,
        UnclosedQuote,
        ReadFailed
    };
    Kind kind = Kind::FieldCount;
    std::string_view column;

    bool operator==(const PuzzleRowError&) const = default;
};

struct PuzzleFileEnd {
    bool operator==(const PuzzleFileEnd&) const = default;
};

// The puzzle file opened for reading: its first record is the header row, whose names find the
// columns (exactly, case-sensitively, in any order; other columns are ignored).
class PuzzleReader {
  public:
    // Nothing when the file cannot be opened.
    static std::optional<PuzzleReader> open(const std::filesystem::path& path);

    std::uint64_t bytes_read() const { return csv_.bytes_consumed(); }
    std::uint64_t file_size() const { return csv_.file_size(); }

  private:
    // What the header row says: which column each field is (-1: ignored), the first field that
    // repeats a column, and the first required column it lacks.
    struct Header {
        std::size_t size = 0;
        std::vector<int> column_of_field;
        std::array<int, 10> field_of_column{};  // the first field of each column, -1 when absent
        std::optional<std::size_t> duplicate_field;
        std::string_view duplicate_column;
        std::string_view missing_column;
    };
    static Header read_header(std::span<const std::string_view> names);
    std::variant<PuzzleFileEnd, PuzzleRow, PuzzleRowError> walk_row(std::span<const std::string_view> fields,
                                                                    bool ascii) const;

    explicit PuzzleReader(CsvReader csv) : csv_(std::move(csv)) {}

    CsvReader csv_;
    std::optional<Header> header_;

    friend std::variant<PuzzleFileEnd, PuzzleRow, PuzzleRowError> next_puzzle_row(PuzzleReader& reader);
};

// The next row: end of file, the row, or the reason this row alone was dropped (the next call goes on
// with the following row). Reads the header row first. After a read failure every call is the end.
std::variant<PuzzleFileEnd, PuzzleRow, PuzzleRowError> next_puzzle_row(PuzzleReader& reader);

// next_puzzle_row with the row copied into a Puzzle.
std::variant<PuzzleFileEnd, Puzzle, PuzzleRowError> next_puzzle_record(PuzzleReader& reader);

}  // namespace velmora
