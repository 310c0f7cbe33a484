#pragma once

#include <cstdint>
#include <string>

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

}  // namespace velmora
