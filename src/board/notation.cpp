/*
 * Turns moves between UCI text and the notation list's written form, numbers move lists, and
 * repairs a FEN's en-passant field. uci_move_text builds two texts side by side: an English SAN
 * probe, which chess::parse_san checks, and the shown text, which uses translated piece words. The
 * probe chooses the disambiguation and the check or mate mark, and both are then copied onto the
 * shown text.
 */
#include "board/notation.h"

#include <vector>

#include <fmt/format.h>

#include "chess/san.h"
#include "l10n/lang.h"
#include "text/text.h"

namespace velmora {

namespace {

using chess::PieceType;
using chess::Position;
using chess::Square;

// Indexed by int(type), and only for pieces other than pawns, because pawns take their own branch
// in uci_move_text.
constexpr std::string_view kPieceWordKeys[] = {"", "knight", "bishop", "rook", "queen", "king"};
constexpr char kPieceLetters[] = {' ', 'N', 'B', 'R', 'Q', 'K'};

bool reads_as_one_move(const Position& board, const std::string& san) {
    return chess::parse_san(board, san).has_value();
}

// The disambiguation to write between the piece and the rest of the move.
std::string disambiguation(const Position& board, const std::string& probe, const std::string& rest,
                           Square from) {
    // Tries no disambiguation first, then the origin's file, then its rank; the first text that
    // parses is used. Example: knights on b1 and f3, probe "N", rest "d2": "Nd2" does not read as
    // one move, while "Nbd2" does, so the result is "b".
    if (reads_as_one_move(board, probe + rest)) return "";
    const std::string name = chess::square_name(from);
    for (std::string candidate : {name.substr(0, 1), name.substr(1, 1)}) {
        if (reads_as_one_move(board, probe + candidate + rest)) return candidate;
    }
    // When neither the file nor the rank alone is enough, the whole origin square is written.
    return name;
}

// The mark is judged on the position after the probe is played, and mate is checked before check.
// A probe that does not parse gets no mark.
std::string check_mark(const Position& board, const std::string& probe) {
    auto move = chess::parse_san(board, probe);
    if (!move) return "";
    Position after = board.play(*move);
    if (after.is_checkmate()) return "#";
    return after.in_check() ? "+" : "";
}

}  // namespace

// `from` and `to` are square indexes 0–63 with rank = index / 8. Only a pawn ending on index rank
// 7 (White) or 0 (Black) gets a suffix. Example: selector 2 gives 'b'; selector 0 or 9 gives 'q'.
std::string move_to_uci(const Position& board, int promotion_selector, int from, int to) {
    std::string text = chess::square_name(chess::square_at(from)) + chess::square_name(chess::square_at(to));
    const chess::Piece piece = board.piece_at(chess::square_at(from));
    if (piece != chess::Piece::None && chess::type_of(piece) == PieceType::Pawn) {
        const int last_rank = chess::color_of(piece) == chess::Color::White ? 7 : 0;
        if (to / 8 == last_rank) {
            static constexpr char kLetters[] = {'q', 'n', 'b', 'r'};
            text += promotion_selector >= 1 && promotion_selector <= 3 ? kLetters[promotion_selector] : 'q';
        }
    }
    return text;
}

std::optional<PieceType> uci_promotion_role(std::string_view uci) {
    if (uci.size() < 5) return std::nullopt;
    switch (uci[4]) {
        case 'r':
            return PieceType::Rook;
        case 'n':
            return PieceType::Knight;
        case 'b':
            return PieceType::Bishop;
        default:
            return PieceType::Queen;
    }
}

// Every White move is preceded by its number, and a Black move only when it comes first. The
// number rises after each Black move. Example: Black first, number 12, moves a b c gives "12... a
// 13. b c".
std::string numbered_moves(std::span<const std::string> moves, chess::Color first_mover, int first_number) {
    std::string out;
    int number = first_number;
    chess::Color side = first_mover;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i > 0) out += ' ';
        if (side == chess::Color::White)
            out += fmt::format("{}. ", number);
        else if (i == 0)
            out += fmt::format("{}... ", number);
        out += moves[i];
        if (side == chess::Color::Black) ++number;
        side = ~side;
    }
    return out;
}

std::string promotion_text(Language language, char letter) {
    switch (letter) {
        case 'B':
            return translate(language, "bishop");
        case 'N':
            return translate(language, "knight");
        case 'R':
            return translate(language, "rook");
        case 'Q':
            return translate(language, "queen");
        default:
            return translate(language, "king");
    }
}

std::optional<std::string> uci_move_text(const Position& board, std::string_view uci, Language language) {
    if (uci.size() < 4) return std::nullopt;
    const std::string_view base = uci.substr(0, 4);
    // The letter is uppercased so that it fits both the SAN probe and promotion_text's cases.
    const char promotion = uci.size() > 4 ? text::to_upper(uci[4]) : '\0';  // '\0': none
    const auto from = chess::parse_square(base.substr(0, 2));
    const auto to = chess::parse_square(base.substr(2, 2));
    if (!from || !to) return std::nullopt;
    const chess::Piece piece = board.piece_at(*from);
    if (piece == chess::Piece::None) return std::nullopt;
    const PieceType type = chess::type_of(piece);

    // Castling is recognised only from the king's origin and destination text, and is written with
    // zeros.
    if (type == PieceType::King) {
        if (base == "e1g1" || base == "e8g8") return "0-0";
        if (base == "e1c1" || base == "e8c8") return "0-0-0";
    }

    const std::string destination = chess::square_name(*to);
    // En passant is a pawn changing file onto an empty square; such a move counts as no capture
    // here.
    const bool captures = board.piece_at(*to) != chess::Piece::None;
    const bool en_passant =
        type == PieceType::Pawn && chess::file_of(*from) != chess::file_of(*to) && !captures;

    std::string probe;
    std::string shown;
    // The probe keeps the SAN letter for parsing, while the shown text swaps it for the translated
    // word but takes the same disambiguation and destination.
    if (type != PieceType::Pawn) {
        probe = std::string(1, kPieceLetters[int(type)]);
        shown = translate(language, kPieceWordKeys[int(type)]);
        const std::string rest = (captures ? "x" : "") + destination;
        const std::string extra = disambiguation(board, probe, rest, *from);
        probe += extra + rest;
        shown += extra + rest;
    } else {
        const std::string file = chess::square_name(*from).substr(0, 1);
        if (en_passant) {
            probe = file + "x" + destination;
            // Only the shown text carries " e.p.", so the probe still parses.
            shown = file + "x" + destination + " e.p.";
        } else {
            probe = captures ? file + "x" + destination : destination;
            shown = probe;
            if (promotion != '\0') {
                probe += promotion;
                shown += '=';
                shown += promotion_text(language, promotion);
            }
        }
    }
    return shown + check_mark(board, probe);
}

// Splitting on whitespace and joining with single spaces also evens out the spacing of an
// unchanged FEN.
std::string fix_fen_en_passant(std::string_view fen) {
    std::vector<std::string> fields;
    for (std::string_view field : text::split_whitespace(fen)) fields.emplace_back(field);
    // A FEN with fewer than four fields comes back exactly as given.
    if (fields.size() < 4) return std::string(fen);

    std::string& ep = fields[3];
    if (ep != "-") {
        // Our own FEN writer names the target square already; only a field naming the pawn is mended.
        const char rank = ep.size() > 1 ? ep[1] : '\0';
        // Ranks 3 and 4 map to 3, and any other rank maps to 6. Example: "e4" becomes "e3", "d5"
        // becomes "d6", and "e3" and "e6" stay as they are.
        const char target = rank == '3' || rank == '4' ? '3' : '6';
        ep = std::string(1, ep[0]) + target;
    }
    return text::join(fields, " ");
}

}  // namespace velmora
