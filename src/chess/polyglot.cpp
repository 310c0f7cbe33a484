#include "chess/polyglot.h"

namespace velmora::chess {

namespace {

// Pieces (0-767), castling (768-771), en-passant file (772-779), White to move (780); generated at build
// time from polyglot_random64.txt.
constexpr std::uint64_t kRandom64[781] = {
#include "polyglot_random64.inc"
};

constexpr int kCastlingOffset = 768;
constexpr int kEnPassantOffset = 772;
constexpr int kTurnOffset = 780;

// The format numbers kinds black pawn 0, white pawn 1, black knight 2, ... white king 11.
int piece_kind(Piece p) {
    return 2 * int(type_of(p)) + (color_of(p) == Color::White ? 1 : 0);
}

}  // namespace

std::uint64_t polyglot_key(const Position& pos) {
    std::uint64_t key = 0;
    for (Bitboard b = pos.pieces(); b;) {
        Square s = pop_lsb(b);
        key ^= kRandom64[64 * piece_kind(pos.piece_at(s)) + int(s)];
    }
    for (int i = 0; i < 4; ++i)
        if (has(pos.castling_rights(), Castling(1 << i))) key ^= kRandom64[kCastlingOffset + i];
    if (pos.can_capture_en_passant()) key ^= kRandom64[kEnPassantOffset + file_of(pos.en_passant_square())];
    if (pos.side_to_move() == Color::White) key ^= kRandom64[kTurnOffset];
    return key;
}

}  // namespace velmora::chess
