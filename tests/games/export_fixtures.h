#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "puzzles/puzzles.h"
#include "runtime/host.h"
#include "support/temp_folder.h"

namespace velmora::test {

// White plays the first move, Black solves.
inline Puzzle white_first() {
    return {"00001",
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            "e2e4 e7e5 g1f3 b8c6",
            1500,
            75,
            95,
            1200,
            "opening short",
            "https://lichess.org/abcdefgh#1",
            "Kings_Pawn_Game Kings_Pawn_Game_Other_variations"};
}

// Black plays the first move; White solves with an en passant capture and castles.
inline Puzzle black_first() {
    return {"00002",
            "rnbqkb1r/pppppppp/5n2/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
            "d7d5 e5d6 c7d6 g1f3 b8c6 f1e2 e7e5 e1g1",
            1650,
            80,
            -3,
            57,
            "advantage enPassant",
            "https://lichess.org/ijklmnop/black#4",
            ""};
}

// Black's first move promotes; a quote in the themes.
inline Puzzle promoting_first() {
    return {"00003",
            "4k3/8/8/8/8/8/p7/4K3 b - - 0 1",
            "a2a1q e1d2 a1b2",
            900,
            120,
            0,
            3,
            "endgame \"quoted\"",
            "https://lichess.org/qrstuvwx#9",
            ""};
}

// White solves by promoting.
inline Puzzle promoting_solution() {
    return {"00004",
            "8/P5k1/8/8/8/8/8/4K3 b - - 0 1",
            "g7f7 a7a8q f7e6",
            1100,
            90,
            50,
            10,
            "endgame promotion",
            "https://lichess.org/yzabcdef#12",
            ""};
}

// `n` playable puzzles, cycling through the ones above.
inline std::vector<Puzzle> many_puzzles(std::size_t n) {
    const Puzzle kinds[] = {white_first(), black_first(), promoting_first(), promoting_solution()};
    std::vector<Puzzle> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(kinds[i % 4]);
    return out;
}

// The chess font as fetch-assets stages it; empty when it is missing.
inline std::filesystem::path staged_chess_font() {
    const auto font = std::filesystem::path(VELMORA_SOURCE_DIR) / "build" / "assets" / "font" / "Alpha.ttf";
    return std::filesystem::exists(font) ? font : std::filesystem::path();
}

// A save dialog with no title, the suggested name and one filter, named `filter`, of `extensions`.
inline void expect_save_dialog(const runtime::FileDialog& dialog, const std::string& suggested_name,
                               const std::string& filter, const std::vector<std::string>& extensions) {
    EXPECT_EQ(dialog.kind, runtime::FileDialog::Kind::Save);
    EXPECT_EQ(dialog.suggested_name, suggested_name);
    EXPECT_EQ(dialog.title, "");
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].name, filter);
    EXPECT_EQ(dialog.filters[0].extensions, extensions);
}

}  // namespace velmora::test
