#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::chess {

enum class Color : std::uint8_t { White, Black };

constexpr Color operator~(Color c) {
    return Color(std::uint8_t(c) ^ 1);
}

// Pawn 0 ... King 5; None marks an empty square or "no promotion".
enum class PieceType : std::uint8_t { Pawn, Knight, Bishop, Rook, Queen, King, None };

// Colour in bit 3, type in bits 0-2, so both come out with a mask.
enum class Piece : std::uint8_t {
    WhitePawn = 0,
    WhiteKnight,
    WhiteBishop,
    WhiteRook,
    WhiteQueen,
    WhiteKing,
    None = 6,
    BlackPawn = 8,
    BlackKnight,
    BlackBishop,
    BlackRook,
    BlackQueen,
    BlackKing,
};

constexpr Piece make_piece(Color c, PieceType pt) {
    return Piece(std::uint8_t(c) << 3 | std::uint8_t(pt));
}
constexpr PieceType type_of(Piece p) {
    return PieceType(std::uint8_t(p) & 7);
}
// Meaningless for Piece::None.
constexpr Color color_of(Piece p) {
    return Color(std::uint8_t(p) >> 3);
}
// The FEN letter: 'P', 'n', ...; ' ' for Piece::None.
constexpr char piece_char(Piece p) {
    return "PNBRQK  pnbrqk"[std::uint8_t(p)];
}

// Square indices: a1 = 0, b1 = 1, ..., h8 = 63; file = index % 8, rank = index / 8.
// clang-format off
enum class Square : std::uint8_t {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    None,
};
// clang-format on

constexpr int index(Square s) {
    return int(s);
}
constexpr Square square_at(int index) {
    return Square(index);
}
constexpr Square make_square(int file, int rank) {
    return Square(rank * 8 + file);
}
constexpr int file_of(Square s) {
    return int(s) & 7;
}
constexpr int rank_of(Square s) {
    return int(s) >> 3;
}
constexpr bool is_valid(Square s) {
    return int(s) < 64;
}
constexpr Square operator+(Square s, int delta) {
    return Square(int(s) + delta);
}
constexpr Square operator-(Square s, int delta) {
    return Square(int(s) - delta);
}
// The square as seen from the other side of the board (a1 <-> a8).
constexpr Square flip_rank(Square s) {
    return Square(int(s) ^ 56);
}
// Rank 0-7 counted from the given side's first rank.
constexpr int relative_rank(Color c, Square s) {
    return c == Color::White ? rank_of(s) : 7 - rank_of(s);
}

// "e4" for Square::E4; "-" for Square::None.
std::string square_name(Square s);
// A square from its name ("a1" ... "h8"); none for anything else.
std::optional<Square> parse_square(std::string_view name);

// Castling rights as bit flags, in the order the Polyglot key uses.
enum class Castling : std::uint8_t {
    None = 0,
    WhiteShort = 1,
    WhiteLong = 2,
    BlackShort = 4,
    BlackLong = 8,
    All = 15,
};

constexpr Castling operator|(Castling a, Castling b) {
    return Castling(std::uint8_t(a) | std::uint8_t(b));
}
constexpr Castling operator&(Castling a, Castling b) {
    return Castling(std::uint8_t(a) & std::uint8_t(b));
}
constexpr Castling operator~(Castling a) {
    return Castling(~std::uint8_t(a) & 15);
}
constexpr bool has(Castling rights, Castling r) {
    return (rights & r) != Castling::None;
}

enum class MoveKind : std::uint8_t { Normal, Promotion, EnPassant, Castling };

// A move in 16 bits: to-square in bits 0-5, from-square in bits 6-11, promotion piece in bits 12-13
// (knight, bishop, rook, queen) and the kind in bits 14-15. Castling is stored as the king's move
// (e1g1). Move{} is the null move, never a legal one; a Move declared without an initialiser holds
// no value yet, so move lists cost nothing to set up.
class Move {
  public:
    Move() = default;
    constexpr Move(Square from, Square to, MoveKind kind = MoveKind::Normal,
                   PieceType promotion = PieceType::Knight)
        : data_(std::uint16_t(int(kind) << 14 | promotion_bits(kind, promotion) << 12 | int(from) << 6 |
                              int(to))) {}

    constexpr Square from() const { return Square((data_ >> 6) & 63); }
    constexpr Square to() const { return Square(data_ & 63); }
    constexpr MoveKind kind() const { return MoveKind(data_ >> 14); }
    // The promotion piece; PieceType::None unless kind() is Promotion.
    constexpr PieceType promotion() const {
        return kind() == MoveKind::Promotion ? PieceType(((data_ >> 12) & 3) + int(PieceType::Knight))
                                             : PieceType::None;
    }
    constexpr std::uint16_t raw() const { return data_; }
    constexpr bool is_null() const { return data_ == 0; }
    constexpr explicit operator bool() const { return data_ != 0; }
    constexpr bool operator==(const Move&) const = default;

  private:
    static constexpr int promotion_bits(MoveKind kind, PieceType promotion) {
        return kind == MoveKind::Promotion ? (int(promotion) - int(PieceType::Knight)) & 3 : 0;
    }

    std::uint16_t data_;
};

// A fixed-capacity list of moves; no position has more than 218 legal moves.
class MoveList {
  public:
    static constexpr std::size_t capacity = 256;

    MoveList() {}

    void push_back(Move m) { moves_[size_++] = m; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    Move operator[](std::size_t i) const { return moves_[i]; }
    const Move* begin() const { return moves_.data(); }
    const Move* end() const { return moves_.data() + size_; }
    bool contains(Move m) const {
        for (Move x : *this)
            if (x == m) return true;
        return false;
    }

  private:
    std::array<Move, capacity> moves_;
    std::size_t size_ = 0;
};

}  // namespace velmora::chess
