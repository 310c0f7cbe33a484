/*
 * Checks the project's popcount against std::popcount on hand-picked edge boards and on 10000
 * seeded random boards of varying density.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "chess/bitboard.h"

namespace velmora::chess {
namespace {

// Checked at compile time, so these cases fail the build rather than a test run.
static_assert(popcount(0) == 0 && popcount(~Bitboard(0)) == 64 && popcount(kLightSquares) == 32);

TEST(Bitboard, PopcountCountsEveryBit) {
    const Bitboard edges[] = {0,
                              1,
                              Bitboard(1) << 63,
                              ~Bitboard(0),
                              kFileA,
                              kFileH,
                              kRank1,
                              kRank8,
                              kRank1 | kRank8,
                              kLightSquares,
                              ~kFileA,
                              ~kRank8,
                              0x8000000000000001ULL,
                              0x7FFFFFFFFFFFFFFEULL};
    for (Bitboard b : edges) EXPECT_EQ(popcount(b), std::popcount(b)) << std::hex << b;
    // The fixed seed makes every run draw the same boards, so a failure reproduces.
    std::mt19937_64 rng{7};
    for (int i = 0; i < 10000; ++i) {
        // Sparse, even and dense boards, as attack sets and occupancies are.
        const Bitboard b = i % 3 == 0 ? rng() & rng() & rng() : i % 3 == 1 ? rng() : rng() | rng() | rng();
        // ASSERT stops at the first mismatch instead of reporting thousands of failures.
        ASSERT_EQ(popcount(b), std::popcount(b)) << std::hex << b;
    }
}

}  // namespace
}  // namespace velmora::chess
