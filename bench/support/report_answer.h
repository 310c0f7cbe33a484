/*
 * Builds one PGN text holding `games` games that all share the same 84-ply movetext and differ
 * only in their tags and result. The movetext is formatted once and appended to every game, so a
 * large answer costs string appends rather than move formatting.
 */
#pragma once

// A Lichess-like answer of `games` games for the report benchmarks: one Ruy Lopez of 84 plies, each
// move with a clock comment as Lichess writes it, and opening tags.

#include <cstddef>
#include <iterator>
#include <string>

#include <fmt/format.h>

namespace velmora::bench {

inline std::string lichess_answer(std::size_t games) {
    static const char* const kMoves[] = {
        "e4",   "e5",    "Nf3",  "Nc6",  "Bb5", "a6",   "Ba4",  "Nf6",  "O-O",  "Be7",  "Re1",   "b5",
        "Bb3",  "d6",    "c3",   "O-O",  "h3",  "Nb8",  "d4",   "Nbd7", "c4",   "c6",   "cxb5",  "axb5",
        "Nc3",  "Bb7",   "Bg5",  "b4",   "Nb1", "h6",   "Bh4",  "c5",   "dxe5", "Nxe4", "Bxe7",  "Qxe7",
        "exd6", "Qf6",   "Nbd2", "Nxd6", "Nc4", "Nxc4", "Bxc4", "Nb6",  "Ne5",  "Rae8", "Bxf7+", "Rxf7",
        "Nxf7", "Rxe1+", "Qxe1", "Kxf7", "Qe3", "Qg5",  "Qxg5", "hxg5", "b3",   "Ke6",  "a3",    "Kd6",
        "axb4", "cxb4",  "Ra5",  "Nd5",  "f3",  "Bc8",  "Kf2",  "Bf5",  "Ra7",  "g6",   "Ra6+",  "Kc5",
        "Ke1",  "Nf4",   "g3",   "Nxh3", "Kd2", "Kb5",  "Rd6",  "Kc5",  "Ra6",  "Nf2",  "g4",    "Bd3"};
    std::string movetext;
    for (std::size_t i = 0; i < std::size(kMoves); ++i) {
        // A move number goes before each White move: i = 0 and i = 1 give "1. e4 ... e5", and i =
        // 2 starts "2.".
        if (i % 2 == 0) movetext += fmt::format("{}. ", i / 2 + 1);
        // Doubled braces print literal braces. The clock starts at 0:02:59 and drops one second
        // per ply, so i = 61 gives 0:01:58.
        movetext += fmt::format("{} {{ [%clk 0:0{}:{:02}] }} ", kMoves[i], 2 - i / 60, 59 - i % 60);
    }
    std::string out;
    for (std::size_t g = 0; g < games; ++g) {
        // "Player" is White in even games and Black in odd ones, and results cycle 1-0, 0-1, draw,
        // so a report sees both colours and every result.
        const bool white = g % 2 == 0;
        const char* result = g % 3 == 0 ? "1-0" : g % 3 == 1 ? "0-1" : "1/2-1/2";
        out += fmt::format(
            "[Event \"Rated Blitz game\"]\n[Site \"https://lichess.org/g{:07}\"]\n[Date "
            "\"2026.{:02}.{:02}\"]\n"
            "[White \"{}\"]\n[Black \"{}\"]\n[Result \"{}\"]\n[UTCDate \"2026.{:02}.{:02}\"]\n"
            "[UTCTime \"12:{:02}:00\"]\n[WhiteElo \"{}\"]\n[BlackElo \"{}\"]\n[TimeControl \"180+2\"]\n"
            "[ECO \"C95\"]\n[Opening \"Ruy Lopez: Closed, Breyer Defense\"]\n[Termination "
            "\"Normal\"]\n\n{}{}\n\n",
            g, g % 12 + 1, g % 28 + 1, white ? "Player" : "Rival", white ? "Rival" : "Player", result,
            g % 12 + 1, g % 28 + 1, g % 60, 1500 + g % 200, 1600 - g % 150, movetext, result);
    }
    return out;
}

}  // namespace velmora::bench
