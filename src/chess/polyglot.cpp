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

std::uint64_t piece_term(Piece p, Square s) {
    return p == Piece::None ? 0 : kRandom64[64 * piece_kind(p) + int(s)];
}

std::uint64_t castling_terms(Castling rights) {
    std::uint64_t key = 0;
    for (int i = 0; i < 4; ++i)
        if (has(rights, Castling(1 << i))) key ^= kRandom64[kCastlingOffset + i];
    return key;
}

std::uint64_t en_passant_term(const Position& pos) {
    return pos.can_capture_en_passant() ? kRandom64[kEnPassantOffset + file_of(pos.en_passant_square())] : 0;
}

}  // namespace

std::uint64_t polyglot_key_after(std::uint64_t key, const Position& before, Move m, const Position& after) {
    // The squares whose piece can change: the move's own two, the pawn taken en passant, the rook
    // of a castling move.
    Square squares[6] = {m.from(), m.to()};
    int count = 2;
    if (m.kind() == MoveKind::EnPassant) squares[count++] = make_square(file_of(m.to()), rank_of(m.from()));
    if (m.kind() == MoveKind::Castling) {
        for (int file : {0, 3, 5, 7}) squares[count++] = make_square(file, rank_of(m.from()));
    }
    for (int i = 0; i < count; ++i) {
        const Square s = squares[i];
        key ^= piece_term(before.piece_at(s), s) ^ piece_term(after.piece_at(s), s);
    }
    key ^= castling_terms(before.castling_rights()) ^ castling_terms(after.castling_rights());
    key ^= en_passant_term(before) ^ en_passant_term(after);
    return key ^ kRandom64[kTurnOffset];
}

std::uint64_t polyglot_key(const Position& pos) {
    std::uint64_t key = 0;
    for (Bitboard b = pos.pieces(); b;) {
        Square s = pop_lsb(b);
        key ^= kRandom64[64 * piece_kind(pos.piece_at(s)) + int(s)];
    }
    key ^= castling_terms(pos.castling_rights()) ^ en_passant_term(pos);
    if (pos.side_to_move() == Color::White) key ^= kRandom64[kTurnOffset];
    return key;
}

}  // namespace velmora::chess
