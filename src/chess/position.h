#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chess/bitboard.h"
#include "chess/types.h"

namespace velmora::chess {

enum class GameStatus : std::uint8_t { Ongoing, Checkmate, Stalemate, InsufficientMaterial };

struct FenResult;

// A chess position, copied whole to make a move (copy-make): play() returns the position after a move,
// make_move() changes this one in place.
class Position {
  public:
    static constexpr std::string_view kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

    // The start position.
    Position();
    static Position startpos();
    // Reads a FEN; the halfmove and fullmove fields may be left out. Refuses malformed fields, a side
    // without exactly one king, pawns on the first or last rank, castling rights without their king and
    // rook at home, an en-passant square without the pawn that just moved two squares, and a side not
    // to move that stands in check.
    static FenResult from_fen(std::string_view fen);
    // Six fields; the en-passant field names the square behind a pawn that has just moved two squares,
    // whether or not it can be taken.
    std::string to_fen() const;

    Piece piece_at(Square s) const { return board_[int(s)]; }
    Color side_to_move() const { return side_; }
    Castling castling_rights() const { return castling_; }
    // The square passed over by the pawn that has just moved two squares, or Square::None.
    Square en_passant_square() const { return en_passant_; }
    int halfmove_clock() const { return halfmove_clock_; }
    int fullmove_number() const { return fullmove_number_; }

    Bitboard pieces() const { return by_color_[0] | by_color_[1]; }
    Bitboard pieces(Color c) const { return by_color_[int(c)]; }
    Bitboard pieces(PieceType pt) const { return by_type_[int(pt)]; }
    Bitboard pieces(Color c, PieceType pt) const { return by_color_[int(c)] & by_type_[int(pt)]; }
    Square king_square(Color c) const { return lsb(pieces(c, PieceType::King)); }

    // Pieces of either colour that attack s, with the given occupancy for sliding pieces.
    Bitboard attackers_to(Square s, Bitboard occupied) const;
    bool is_attacked(Square s, Color by, Bitboard occupied) const;
    // Pieces giving check to the side to move.
    Bitboard checkers() const;
    bool in_check() const { return checkers() != 0; }

    MoveList legal_moves() const;
    // Number of legal moves, without building the list (what perft counts at its leaves).
    std::size_t count_legal_moves() const;
    bool is_legal(Move m) const;
    // The legal moves of one kind of piece to one square, castling left out: what a SAN text names.
    MoveList legal_moves_to(PieceType pt, Square to) const;
    // The castling move to the king's side (short) or the queen's side, when it is legal.
    std::optional<Move> legal_castling(bool short_side) const;
    // True when the side to move has a legal en-passant capture.
    bool can_capture_en_passant() const { return en_passant_ != Square::None && has_legal_en_passant(); }

    // Plays a legal move. Anything else leaves the position in an unspecified state.
    void make_move(Move m);
    Position play(Move m) const {
        Position next = *this;
        next.make_move(m);
        return next;
    }

    GameStatus status() const;
    bool is_checkmate() const { return status() == GameStatus::Checkmate; }
    bool is_stalemate() const { return status() == GameStatus::Stalemate; }
    // Neither side can ever mate: bare kings, a single minor piece, or bishops all on one colour.
    bool insufficient_material() const;

    // Equal when every FEN field is, clocks included (position_key() leaves the clocks out).
    bool operator==(const Position&) const = default;

  private:
    bool has_legal_en_passant() const;
    struct Empty {};
    explicit Position(Empty);
    void put_piece(Piece p, Square s);
    void remove_piece(Square s);
    void move_piece(Square from, Square to);

    std::array<Bitboard, 6> by_type_;
    std::array<Bitboard, 2> by_color_;
    std::array<Piece, 64> board_;
    Color side_ = Color::White;
    Castling castling_ = Castling::None;
    Square en_passant_ = Square::None;
    std::uint16_t halfmove_clock_ = 0;
    std::uint16_t fullmove_number_ = 1;

    friend struct FenReader;
};

// Either a position or the reason the FEN was refused.
struct FenResult {
    std::optional<Position> position;
    std::string error;

    explicit operator bool() const { return position.has_value(); }
};

}  // namespace velmora::chess
