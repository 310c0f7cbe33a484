#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

// Move classes of the game review; other code matches them by substring.
inline constexpr std::string_view kBestMove = "Best Move";
inline constexpr std::string_view kExcellent = "Excellent";
inline constexpr std::string_view kGoodMove = "Good Move";
inline constexpr std::string_view kInaccuracy = "Inaccuracy";
inline constexpr std::string_view kMistake = "Mistake";
inline constexpr std::string_view kBlunder = "Blunder";
inline constexpr std::array<std::string_view, 6> kMoveClassifications = {kBestMove,   kExcellent, kGoodMove,
                                                                         kInaccuracy, kMistake,   kBlunder};

struct ReviewResult {
    std::map<std::size_t, std::string> labels;  // ply i: the move from position i to position i + 1
    std::uint64_t white_best = 0;
    std::uint64_t white_excellent = 0;
    std::uint64_t white_good = 0;
    std::uint64_t white_inaccuracies = 0;
    std::uint64_t white_mistakes = 0;
    std::uint64_t white_blunders = 0;
    std::uint64_t black_best = 0;
    std::uint64_t black_excellent = 0;
    std::uint64_t black_good = 0;
    std::uint64_t black_inaccuracies = 0;
    std::uint64_t black_mistakes = 0;
    std::uint64_t black_blunders = 0;
    float accuracy_white = 0.0f;  // per cent
    float accuracy_black = 0.0f;

    bool operator==(const ReviewResult&) const = default;
};

}  // namespace velmora
