/*
 * Names each board square by its number, one constant per square, so tests can write squares::e4
 * instead of 28.
 */
#pragma once

namespace velmora::test::squares {

// Square numbers as the board uses them: a1 = 0, b1 = 1, ..., h8 = 63.
inline constexpr int a1 = 0, b1 = 1, c1 = 2, d1 = 3, e1 = 4, f1 = 5, g1 = 6, h1 = 7;
inline constexpr int a2 = 8, b2 = 9, c2 = 10, d2 = 11, e2 = 12, f2 = 13, g2 = 14, h2 = 15;
inline constexpr int a3 = 16, b3 = 17, c3 = 18, d3 = 19, e3 = 20, f3 = 21, g3 = 22, h3 = 23;
// Each rank adds 8, so a square's number is 8 times its rank index plus its file index: e4 is 8 ×
// 3 + 4 = 28.
inline constexpr int a4 = 24, b4 = 25, c4 = 26, d4 = 27, e4 = 28, f4 = 29, g4 = 30, h4 = 31;
inline constexpr int a5 = 32, b5 = 33, c5 = 34, d5 = 35, e5 = 36, f5 = 37, g5 = 38, h5 = 39;
inline constexpr int a6 = 40, b6 = 41, c6 = 42, d6 = 43, e6 = 44, f6 = 45, g6 = 46, h6 = 47;
inline constexpr int a7 = 48, b7 = 49, c7 = 50, d7 = 51, e7 = 52, f7 = 53, g7 = 54, h7 = 55;
inline constexpr int a8 = 56, b8 = 57, c8 = 58, d8 = 59, e8 = 60, f8 = 61, g8 = 62, h8 = 63;

}  // namespace velmora::test::squares
