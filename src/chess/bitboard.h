#pragma once

#include <bit>
#include <cstdint>

#include "chess/types.h"

namespace velmora::chess {

// One bit per square, bit i = square index i.
using Bitboard = std::uint64_t;

inline constexpr Bitboard kFileA = 0x0101010101010101ULL;
inline constexpr Bitboard kFileH = kFileA << 7;
inline constexpr Bitboard kRank1 = 0xFFULL;
inline constexpr Bitboard kRank2 = kRank1 << 8;
inline constexpr Bitboard kRank3 = kRank1 << 16;
inline constexpr Bitboard kRank6 = kRank1 << 40;
inline constexpr Bitboard kRank7 = kRank1 << 48;
inline constexpr Bitboard kRank8 = kRank1 << 56;
inline constexpr Bitboard kLightSquares = 0x55AA55AA55AA55AAULL;

constexpr Bitboard square_bb(Square s) {
    return Bitboard(1) << int(s);
}
constexpr bool contains(Bitboard b, Square s) {
    return (b >> int(s)) & 1;
}
// Without the POPCNT instruction (the x86-64 baseline) std::popcount is a call into libgcc, which
// cost a quarter of perft's instructions; the bit-parallel sum inline is quicker.
constexpr int popcount(Bitboard b) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    b -= (b >> 1) & 0x5555555555555555ULL;
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
#else
    return std::popcount(b);
#endif
}
constexpr bool more_than_one(Bitboard b) {
    return b & (b - 1);
}
// Lowest set square; b must not be empty.
constexpr Square lsb(Bitboard b) {
    return Square(std::countr_zero(b));
}
constexpr Square pop_lsb(Bitboard& b) {
    Square s = lsb(b);
    b &= b - 1;
    return s;
}

// One step towards rank 8 (north), rank 1 (south) or a diagonal; bits leaving the board are dropped.
constexpr Bitboard north(Bitboard b) {
    return b << 8;
}
constexpr Bitboard south(Bitboard b) {
    return b >> 8;
}
constexpr Bitboard north_east(Bitboard b) {
    return (b & ~kFileH) << 9;
}
constexpr Bitboard north_west(Bitboard b) {
    return (b & ~kFileA) << 7;
}
constexpr Bitboard south_east(Bitboard b) {
    return (b & ~kFileH) >> 7;
}
constexpr Bitboard south_west(Bitboard b) {
    return (b & ~kFileA) >> 9;
}
constexpr Bitboard forward(Color c, Bitboard b) {
    return c == Color::White ? north(b) : south(b);
}

namespace detail {

struct Magic {
    Bitboard mask;
    Bitboard magic;
    const Bitboard* attacks;
    unsigned shift;

    unsigned index(Bitboard occupied) const { return unsigned(((occupied & mask) * magic) >> shift); }
};

struct Tables {
    Bitboard pawn_attacks[2][64];
    Bitboard knight_attacks[64];
    Bitboard king_attacks[64];
    Bitboard between[64][64];
    Bitboard line[64][64];
    Magic bishop[64];
    Magic rook[64];
};

extern Tables tables;

}  // namespace detail

// Fills the attack tables. Runs before main; calling it again is harmless and cheap.
void init_bitboards();

inline Bitboard pawn_attacks(Color c, Square s) {
    return detail::tables.pawn_attacks[int(c)][int(s)];
}
inline Bitboard knight_attacks(Square s) {
    return detail::tables.knight_attacks[int(s)];
}
inline Bitboard king_attacks(Square s) {
    return detail::tables.king_attacks[int(s)];
}
inline Bitboard bishop_attacks(Square s, Bitboard occupied) {
    const detail::Magic& m = detail::tables.bishop[int(s)];
    return m.attacks[m.index(occupied)];
}
inline Bitboard rook_attacks(Square s, Bitboard occupied) {
    const detail::Magic& m = detail::tables.rook[int(s)];
    return m.attacks[m.index(occupied)];
}
inline Bitboard queen_attacks(Square s, Bitboard occupied) {
    return bishop_attacks(s, occupied) | rook_attacks(s, occupied);
}
// Squares strictly between a and b when they share a line, else empty.
inline Bitboard between(Square a, Square b) {
    return detail::tables.between[int(a)][int(b)];
}
// The whole line (edge to edge) through a and b when they share one, else empty.
inline Bitboard line(Square a, Square b) {
    return detail::tables.line[int(a)][int(b)];
}

}  // namespace velmora::chess
