#include "chess/uci.h"

namespace velmora::chess {

namespace {

constexpr std::string_view kPromotionLetters = " nbrq";

}  // namespace

std::string to_uci(Move m) {
    if (m.is_null()) return "0000";
    std::string text = square_name(m.from()) + square_name(m.to());
    if (m.kind() == MoveKind::Promotion) text += kPromotionLetters[int(m.promotion())];
    return text;
}

std::optional<Move> parse_uci(const Position& pos, std::string_view text) {
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    auto from = parse_square(text.substr(0, 2)), to = parse_square(text.substr(2, 2));
    if (!from || !to) return std::nullopt;
    PieceType promotion = PieceType::None;
    if (text.size() == 5) {
        auto at = kPromotionLetters.find(char(text[4] | 0x20));
        if (at == std::string_view::npos || at == 0) return std::nullopt;
        promotion = PieceType(at);
    }
    for (Move m : pos.legal_moves())
        if (m.from() == *from && m.to() == *to && m.promotion() == promotion) return m;
    return std::nullopt;
}

}  // namespace velmora::chess
