#include "chess/polyglot.h"

#include <array>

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

// The term of each piece on each square, by the Piece value; 0 for Piece::None. The format numbers
// kinds black pawn 0, white pawn 1, black knight 2, ... white king 11.
constexpr auto kPieceTerms = [] {
    std::array<std::array<std::uint64_t, 64>, 16> terms{};
    for (int p = 0; p < 16; ++p) {
        const int type = p & 7;
        if (type > int(PieceType::King)) continue;
        const int kind = 2 * type + (p < 8 ? 1 : 0);
        for (int s = 0; s < 64; ++s) terms[std::size_t(p)][std::size_t(s)] = kRandom64[64 * kind + s];
    }
    return terms;
}();

std::uint64_t piece_term(Piece p, Square s) {
    return kPieceTerms[static_cast<std::size_t>(p) & 15][static_cast<std::size_t>(s) & 63];
}

constexpr std::array<std::uint64_t, 16> kCastlingTerms = [] {
    std::array<std::uint64_t, 16> terms{};
    for (int rights = 0; rights < 16; ++rights)
        for (int i = 0; i < 4; ++i)
            if (rights & (1 << i)) terms[std::size_t(rights)] ^= kRandom64[kCastlingOffset + i];
    return terms;
}();

std::uint64_t castling_terms(Castling rights) {
    return kCastlingTerms[static_cast<std::size_t>(rights) & 15];
}

std::uint64_t en_passant_term(const Position& pos) {
    return pos.can_capture_en_passant() ? kRandom64[kEnPassantOffset + file_of(pos.en_passant_square())] : 0;
}

}  // namespace

namespace {

// The terms of a position's key that a move can change: the pieces on the squares it touches (its
// own two, the pawn taken en passant, the rooks' squares of a castling move), the castling rights
// and the en-passant file. The same on the position before the move and after it, they take the
// key from one to the other.
std::uint64_t move_terms(const Position& pos, Move m) {
    std::uint64_t key =
        piece_term(pos.piece_at(m.from()), m.from()) ^ piece_term(pos.piece_at(m.to()), m.to());
    if (m.kind() == MoveKind::EnPassant) {
        const Square victim = make_square(file_of(m.to()), rank_of(m.from()));
        key ^= piece_term(pos.piece_at(victim), victim);
    }
    if (m.kind() == MoveKind::Castling) {
        for (int file : {0, 3, 5, 7}) {
            const Square s = make_square(file, rank_of(m.from()));
            key ^= piece_term(pos.piece_at(s), s);
        }
    }
    return key ^ castling_terms(pos.castling_rights()) ^ en_passant_term(pos);
}

}  // namespace

std::uint64_t polyglot_play(Position& pos, Move m, std::uint64_t key) {
    key ^= move_terms(pos, m);
    pos.make_move(m);
    return key ^ move_terms(pos, m) ^ kRandom64[kTurnOffset];
}

std::uint64_t polyglot_key(const Position& pos) {
    std::uint64_t key = 0;
    for (Bitboard b = pos.pieces(); b;) {
        Square s = pop_lsb(b);
        key ^= piece_term(pos.piece_at(s), s);
    }
    key ^= castling_terms(pos.castling_rights()) ^ en_passant_term(pos);
    if (pos.side_to_move() == Color::White) key ^= kRandom64[kTurnOffset];
    return key;
}

}  // namespace velmora::chess
