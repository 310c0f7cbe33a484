#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"
#include "openings/polyglot.h"

namespace velmora {

inline void PrintTo(const BookMove& m, std::ostream* os) {
    *os << m.uci << " " << m.weight;
}

namespace test {

// The move field of a book entry for a UCI text's two squares and a promotion value.
inline std::uint16_t move_bits(std::string_view squares, int promotion = 0) {
    const auto from = chess::parse_square(squares.substr(0, 2));
    const auto to = chess::parse_square(squares.substr(2, 2));
    EXPECT_TRUE(from && to) << squares;
    return std::uint16_t(promotion << 12 | chess::index(from.value_or(chess::Square::A1)) << 6 |
                         chess::index(to.value_or(chess::Square::A1)));
}

// The entries as a book file holds them.
inline std::string book_bytes(const std::vector<PolyglotEntry>& entries) {
    std::string bytes;
    const auto put = [&](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) bytes += char((value >> (8 * i)) & 0xFF);
    };
    for (const PolyglotEntry& e : entries) {
        put(e.key, 8);
        put(e.move, 2);
        put(e.weight, 2);
        put(e.learn, 4);
    }
    return bytes;
}

}  // namespace test
}  // namespace velmora
