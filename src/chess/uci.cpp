/*
 * Converts moves to and from UCI text. to_uci spells a move from its squares and promotion letter.
 * parse_uci reads the text with uci_squares and promotion_piece and accepts it only if it matches
 * a move from pos.legal_moves(). castling_onto_rook is a separate table lookup for the
 * king-onto-rook spelling, which parse_uci does not translate.
 */
#include "chess/uci.h"

#include <array>

#include "text/text.h"

namespace velmora::chess {

namespace {

// Indexed by PieceType value: 'n' sits at 1 (Knight) through 'q' at 4 (Queen). The space fills
// index 0 (Pawn), and promotion_piece rejects a hit there.
constexpr std::string_view kPromotionLetters = " nbrq";

struct OntoRook {
    Square king;
    Square rook;
    Square target;
};
// Each entry holds the king's home square, the rook it castles with and the king's landing square:
// short, then long, for White and then Black.
constexpr std::array<OntoRook, 4> kCastlingOntoRook{{
    {Square::E1, Square::H1, Square::G1},
    {Square::E1, Square::A1, Square::C1},
    {Square::E8, Square::H8, Square::G8},
    {Square::E8, Square::A8, Square::C8},
}};

}  // namespace

std::string to_uci(Move m) {
    if (m.is_null()) return "0000";
    std::string text = square_name(m.from()) + square_name(m.to());
    if (m.kind() == MoveKind::Promotion) text += kPromotionLetters[int(m.promotion())];
    return text;
}

std::optional<Move> parse_uci(const Position& pos, std::string_view text) {
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    const auto squares = uci_squares(text);
    if (!squares) return std::nullopt;
    PieceType promotion = PieceType::None;
    // A fifth character must be a promotion letter; it goes through text::to_lower before the
    // lookup.
    if (text.size() == 5) {
        const auto piece = promotion_piece(text::to_lower(text[4]));
        if (!piece) return std::nullopt;
        promotion = *piece;
    }
    // A four-character text keeps promotion at None, and promotion() is None for every
    // non-promotion move, so it matches only those. Castling matches by the king's squares, such
    // as e1g1.
    for (Move m : pos.legal_moves())
        if (m.from() == squares->from && m.to() == squares->to && m.promotion() == promotion) return m;
    return std::nullopt;
}

std::optional<UciSquares> uci_squares(std::string_view text) {
    if (text.size() < 4) return std::nullopt;
    const auto from = parse_square(text.substr(0, 2)), to = parse_square(text.substr(2, 2));
    if (!from || !to) return std::nullopt;
    return UciSquares{*from, *to};
}

std::optional<PieceType> promotion_piece(char letter) {
    const auto at = kPromotionLetters.find(letter);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    return PieceType(at);
}

std::optional<Square> castling_onto_rook(Square king, Square rook) {
    for (const OntoRook& castling : kCastlingOntoRook)
        if (king == castling.king && rook == castling.rook) return castling.target;
    return std::nullopt;
}

}  // namespace velmora::chess
