#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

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

inline constexpr int kReviewDepth = 14;

// Review scores are pawns from the side to move, a mate counting as +-10.
inline constexpr float kMateScore = 10.0f;

// The class of a move that lost `loss` pawns (the score before it plus the score after it, each from
// its own side to move).
std::string_view classify_loss(float loss);

// Counts in the order best, excellent, good, inaccuracy, mistake, blunder; 100 without any move.
float accuracy_percent(std::uint64_t best, std::uint64_t excellent, std::uint64_t good,
                       std::uint64_t inaccuracies, std::uint64_t mistakes, std::uint64_t blunders);

// The labels and the counts and accuracies of both sides. `scores[i]` is position i's score and
// `white_moves[i]` whether White played the move from position i.
ReviewResult classify_game(const std::vector<float>& scores, const std::vector<bool>& white_moves);

// How long the review waits for the engine.
struct ReviewLimits {
    std::chrono::milliseconds ready{7000};      // from "isready" to "readyok"
    std::chrono::milliseconds position{60000};  // from "go" to "bestmove"
};

// What a review gives: the result, or why there is none.
struct ReviewOutcome {
    std::optional<ReviewResult> result;
    std::string failure;  // the status line of a review without a result
};

// Analyses every position (FENs in playing order) with an engine process of its own. Checkmate and
// stalemate are scored without the engine. Without a result the failure says what happened: the
// engine could not be started, or where and how it died, hung or stopped answering. A stop request
// ends the review within the engine's short goodbye.
ReviewOutcome review_game(const std::string& engine_path, const std::vector<std::string>& fens, int depth,
                          std::stop_token stop = {}, ReviewLimits limits = {});

}  // namespace velmora
