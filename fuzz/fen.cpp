// FEN reader: the input's first line is read as a FEN; the bytes after it choose moves to play.
// A position that reads writes a FEN that reads back to the same position and the same text, and
// the key followed move by move agrees with the key computed from the whole position.

#include <cstddef>
#include <cstdint>
#include <string>

#include "chess/polyglot.h"
#include "chess/position.h"
#include "fuzz_support.h"

namespace {

using namespace velmora;
using chess::Position;

void check_round_trip(const Position& pos) {
    const std::string fen = pos.to_fen();
    const auto again = Position::from_fen(fen);
    FUZZ_CHECK(again);
    FUZZ_CHECK(*again.position == pos);
    FUZZ_CHECK(again.position->to_fen() == fen);
}

void check_moves(const Position& pos) {
    const chess::MoveList moves = pos.legal_moves();
    FUZZ_CHECK(pos.count_legal_moves() == moves.size());
    for (chess::Move m : moves) FUZZ_CHECK(pos.is_legal(m));
    const chess::GameStatus status = pos.status();
    if (moves.empty())
        FUZZ_CHECK(status == (pos.in_check() ? chess::GameStatus::Checkmate : chess::GameStatus::Stalemate));
    else
        FUZZ_CHECK(status != chess::GameStatus::Checkmate && status != chess::GameStatus::Stalemate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [fen, choices] = fuzz::first_line(fuzz::as_text(data, size));
    const auto read = Position::from_fen(fen);
    if (!read) {
        FUZZ_CHECK(!read.error.empty());
        return 0;
    }
    Position pos = *read.position;
    std::uint64_t key = chess::position_key(pos);
    for (std::size_t ply = 0;; ++ply) {
        check_round_trip(pos);
        check_moves(pos);
        FUZZ_CHECK(key == chess::polyglot_key(pos));
        const chess::MoveList moves = pos.legal_moves();
        if (moves.empty() || ply >= choices.size()) break;
        const chess::Move m = moves[static_cast<unsigned char>(choices[ply]) % moves.size()];
        key = chess::position_play(pos, m, key);
    }
    return 0;
}
