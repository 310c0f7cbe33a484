#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "chess/position.h"
#include "chess/uci.h"

namespace velmora::chess::test {

// The position of a FEN the test expects to be valid; the start position (and a failure) otherwise.
inline Position position(std::string_view fen) {
    FenResult result = Position::from_fen(fen);
    EXPECT_TRUE(result) << fen << ": " << result.error;
    return result ? *result.position : Position::startpos();
}

// pos after the UCI moves, each of which the test expects to be legal.
inline Position after(Position pos, std::initializer_list<std::string_view> moves) {
    for (std::string_view text : moves) {
        std::optional<Move> m = parse_uci(pos, text);
        if (!m) {
            ADD_FAILURE() << text << " is not legal in " << pos.to_fen();
            break;
        }
        pos.make_move(*m);
    }
    return pos;
}

inline Position after(std::string_view fen, std::initializer_list<std::string_view> moves) {
    return after(position(fen), moves);
}

}  // namespace velmora::chess::test
