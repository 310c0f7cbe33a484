#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chess/position.h"
#include "runtime/shared.h"

namespace velmora {

// One 16-byte record of a Polyglot book (big-endian on disk).
struct PolyglotEntry {
    std::uint64_t key = 0;
    std::uint16_t move = 0;
    std::uint16_t weight = 0;
    std::uint32_t learn = 0;
    bool operator==(const PolyglotEntry&) const = default;
};

// A book move of the current position.
struct BookMove {
    std::string uci;  // castling as the king's two-square move
    std::uint16_t weight = 0;
    bool operator==(const BookMove&) const = default;
};

// The size of one book entry on disk.
inline constexpr int kPolyglotEntrySize = 16;

// The UCI text of a book entry's move in `pos`: the two squares, a promotion letter for the values 1-4
// (5-7 count as none), and the king taking its own rook from e1 or e8 written as castling. That rewrite
// needs a king on the origin square, so a rook going from e1 to h1 stays e1h1.
std::string book_move_uci(const chess::Position& pos, std::uint16_t move);

// One lookup and how many 16-byte entries it read.
struct BookLookup {
    std::vector<BookMove> moves;
    int reads = 0;
};

// The moves that the Polyglot book at `path` holds for `pos`, heaviest first, equal weights in file
// order, duplicates kept. The file is opened for this call alone and read entry by entry: a binary
// search on the key, then the run of equal keys. Bytes after the last whole entry are ignored. A file
// that cannot be opened, is shorter than one entry or fails a seek or read gives no moves.
BookLookup look_up_book(const chess::Position& pos, const std::filesystem::path& path);

inline std::vector<BookMove> get_book_moves(const chess::Position& pos, const std::filesystem::path& path) {
    return look_up_book(pos, path).moves;
}

// A book file as a first look found it, for the file as it was then (its size and time). A book whose
// keys ascend, as the format has them, is looked up on disk; one whose keys do not is sorted in memory
// when it is small enough, else refused with the reason.
struct BookCheck {
    enum class Order : std::uint8_t { Sorted, SortedInMemory, Refused };

    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    Order order = Order::Refused;
    runtime::Shared<std::vector<PolyglotEntry>> entries;  // SortedInMemory: all, by key, file order kept
    std::string problem;                                  // Refused: why, for the player

    bool operator==(const BookCheck&) const = default;
};

// The largest book that is read whole to see whether its keys ascend, and sorted in memory when they
// do not. Larger books are judged by entries spread over the file.
inline constexpr std::uintmax_t kBookSortLimit = 64u << 20;
inline constexpr std::size_t kBookSamples = 4096;

// Looks at the book at `path`: its order, or why it cannot be used.
BookCheck check_book(const std::filesystem::path& path);

// Whether `check` is of the file now at `path` (the same size and time).
bool still_checked(const BookCheck& check, const std::filesystem::path& path);

// The moves of `pos` in a checked book, as `look_up_book` orders them; none for a refused book.
std::vector<BookMove> checked_book_moves(const chess::Position& pos, const BookCheck& check);

}  // namespace velmora
