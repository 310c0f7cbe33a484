#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chess/position.h"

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

}  // namespace velmora
