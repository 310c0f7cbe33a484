/*
 * Keeps a chess position as a piece array plus bitboards by piece type and by colour, which
 * put_piece, remove_piece and move_piece always change together. from_fen first calls
 * init_bitboards, then runs a FenReader over the fields in a fixed order and stops at the first
 * error text; to_fen writes the same fields back. make_move updates the clocks, pieces, en-passant
 * square and castling rights in place. The attack queries test a square from the target's side
 * using the bitboard attack functions, and status combines the legal-move count, check and
 * material.
 */
#include "chess/position.h"

#include <charconv>
#include <vector>

#include "text/text.h"

namespace velmora::chess {

namespace {

// Indexed by Piece.
constexpr std::string_view kPieceLetters = "PNBRQK  pnbrqk";

// Castling rights kept after a move touches each square (king and rook home squares drop theirs).
constexpr std::array<Castling, 64> kCastlingKept = [] {
    // Every square starts as All, so only moves from or to the six home squares lose rights; a
    // move touching h1, for example, ANDs with ~WhiteShort and keeps the other three.
    std::array<Castling, 64> kept{};
    kept.fill(Castling::All);
    kept[int(Square::E1)] = ~(Castling::WhiteShort | Castling::WhiteLong);
    kept[int(Square::H1)] = ~Castling::WhiteShort;
    kept[int(Square::A1)] = ~Castling::WhiteLong;
    kept[int(Square::E8)] = ~(Castling::BlackShort | Castling::BlackLong);
    kept[int(Square::H8)] = ~Castling::BlackShort;
    kept[int(Square::A8)] = ~Castling::BlackLong;
    return kept;
}();

// The whole text must be digits inside 0..65535: "12a" fails because parsing stops before the end,
// and "-1" parses but fails the range test.
std::optional<int> parse_count(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0 || value > 65535)
        return std::nullopt;
    return value;
}

std::string color_name(Color c) {
    return c == Color::White ? "White" : "Black";
}

}  // namespace

// Square::None gives "-", the FEN spelling of no en-passant square, so to_fen can append this
// directly; file 4 and rank 2 give "e3".
std::string square_name(Square s) {
    if (!is_valid(s)) return "-";
    return {char('a' + file_of(s)), char('1' + rank_of(s))};
}

std::optional<Square> parse_square(std::string_view name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
        return std::nullopt;
    return make_square(name[0] - 'a', name[1] - '1');
}

// An empty board with no pieces in any bitboard; FenReader fills it field by field.
Position::Position(Empty) : by_type_{}, by_color_{} {
    board_.fill(Piece::None);
}

Position::Position() : Position(startpos()) {}

// Built once from kStartFen and copied on each call; the optional is dereferenced without a check,
// so kStartFen must stay a FEN that from_fen accepts.
Position Position::startpos() {
    static const Position start = *from_fen(kStartFen).position;
    return start;
}

// The square must be empty: the bits are ORed in, so an old piece's bits would stay set in its
// bitboards.
void Position::put_piece(Piece p, Square s) {
    board_[int(s)] = p;
    by_type_[int(type_of(p))] |= square_bb(s);
    by_color_[int(color_of(p))] |= square_bb(s);
}

// The square must hold a piece, because XOR toggles the bits rather than clearing them.
void Position::remove_piece(Square s) {
    Piece p = board_[int(s)];
    by_type_[int(type_of(p))] ^= square_bb(s);
    by_color_[int(color_of(p))] ^= square_bb(s);
    board_[int(s)] = Piece::None;
}

// XOR with both squares clears from and sets to in one step; to must be empty, so callers remove a
// captured piece first.
void Position::move_piece(Square from, Square to) {
    Piece p = board_[int(from)];
    Bitboard both = square_bb(from) | square_bb(to);
    by_type_[int(type_of(p))] ^= both;
    by_color_[int(color_of(p))] ^= both;
    board_[int(from)] = Piece::None;
    board_[int(to)] = p;
}

// Reads one FEN field after another into a position; each step gives an error text or nothing.
struct FenReader {
    Position pos{Position::Empty{}};

    // Reads from rank 8 (index 7) down to rank 1, with the file counter reset at each '/'. A digit
    // skips that many files, so "4P3" places one pawn on the fifth file.
    std::optional<std::string> board(std::string_view field) {
        int rank = 7, file = 0;
        for (char c : field) {
            if (c == '/') {
                if (file != 8) return "rank " + std::to_string(rank + 1) + " does not have 8 squares";
                if (--rank < 0) return std::string("the board has more than 8 ranks");
                file = 0;
            } else if (c >= '1' && c <= '8') {
                file += c - '0';
                if (file > 8) return "rank " + std::to_string(rank + 1) + " has more than 8 squares";
            } else if (auto at = kPieceLetters.find(c); at != std::string_view::npos && c != ' ') {
                if (file > 7) return "rank " + std::to_string(rank + 1) + " has more than 8 squares";
                // The position of the letter in kPieceLetters is the Piece value.
                pos.put_piece(Piece(at), make_square(file++, rank));
            } else {
                return std::string("unknown piece letter '") + c + "' on the board";
            }
        }
        // Eight ranks take exactly seven '/', which leaves rank at 0.
        if (rank != 0) return std::string("the board does not have 8 ranks");
        if (file != 8) return std::string("rank 1 does not have 8 squares");
        return std::nullopt;
    }

    std::optional<std::string> side(std::string_view field) {
        if (field != "w" && field != "b") return std::string("the side to move must be 'w' or 'b'");
        pos.side_ = field == "w" ? Color::White : Color::Black;
        return std::nullopt;
    }

    std::optional<std::string> castling(std::string_view field) {
        if (field == "-") return std::nullopt;
        static constexpr std::string_view letters = "KQkq";
        for (char c : field) {
            auto at = letters.find(c);
            // Letter i of "KQkq" is the right 1 << i, the same mapping to_fen uses to write them
            // back. An unknown letter or a repeated one is refused.
            Castling right = at == std::string_view::npos ? Castling::None : Castling(1 << at);
            if (right == Castling::None || has(pos.castling_, right))
                return std::string("the castling field must be '-' or the letters KQkq, each at most once");
            pos.castling_ = pos.castling_ | right;
        }
        return std::nullopt;
    }

    std::optional<std::string> en_passant(std::string_view field) {
        if (field == "-") return std::nullopt;
        auto square = parse_square(field);
        if (!square) return std::string("the en-passant field must be '-' or a square such as e3");
        Color us = pos.side_;
        // relative_rank 5 is the sixth rank seen from the side to move. With White to move on e6,
        // a black pawn must stand on e5, and both e6 and e7, the squares it passed and left, must
        // be empty.
        if (relative_rank(us, *square) != 5)
            return "the en-passant square must be on rank " + std::string(us == Color::White ? "6" : "3") +
                   " when " + color_name(us) + " is to move";
        int up = us == Color::White ? 8 : -8;
        if (pos.piece_at(*square - up) != make_piece(~us, PieceType::Pawn) ||
            pos.piece_at(*square) != Piece::None || pos.piece_at(*square + up) != Piece::None)
            return "the en-passant square " + std::string(field) + " has no pawn that just moved two squares";
        pos.en_passant_ = *square;
        return std::nullopt;
    }

    std::optional<std::string> counters(std::string_view halfmove, std::string_view fullmove) {
        // The clock fields are empty only when the FEN left them out; halfmove_clock_ and
        // fullmove_number_ then keep their defaults of 0 and 1.
        if (!halfmove.empty()) {
            auto value = parse_count(halfmove);
            if (!value) return std::string("the halfmove clock must be a whole number from 0 to 65535");
            pos.halfmove_clock_ = std::uint16_t(*value);
        }
        if (!fullmove.empty()) {
            auto value = parse_count(fullmove);
            if (!value) return std::string("the fullmove number must be a whole number from 1 to 65535");
            // A fullmove number of 0 is accepted and stored as 1.
            pos.fullmove_number_ = std::uint16_t(*value == 0 ? 1 : *value);
        }
        return std::nullopt;
    }

    // Must run before en_passant and check_side_not_to_move, since king_square takes the lowest
    // set bit of the king bitboard and is only meaningful with exactly one king.
    std::optional<std::string> check_kings_and_pawns() const {
        for (Color c : {Color::White, Color::Black}) {
            int kings = popcount(pos.pieces(c, PieceType::King));
            if (kings != 1)
                return color_name(c) + " must have exactly one king, not " + std::to_string(kings);
        }
        if (Bitboard wrong = pos.pieces(PieceType::Pawn) & (kRank1 | kRank8))
            return "a pawn stands on the first or last rank (" + square_name(lsb(wrong)) + ")";
        return std::nullopt;
    }

    std::optional<std::string> check_castling() const {
        struct Home {
            Castling right;
            Piece king, rook;
            Square king_at, rook_at;
            const char* text;
        };
        static constexpr Home homes[] = {
            {Castling::WhiteShort, Piece::WhiteKing, Piece::WhiteRook, Square::E1, Square::H1,
             "K needs the white king on e1 and a rook on h1"},
            {Castling::WhiteLong, Piece::WhiteKing, Piece::WhiteRook, Square::E1, Square::A1,
             "Q needs the white king on e1 and a rook on a1"},
            {Castling::BlackShort, Piece::BlackKing, Piece::BlackRook, Square::E8, Square::H8,
             "k needs the black king on e8 and a rook on h8"},
            {Castling::BlackLong, Piece::BlackKing, Piece::BlackRook, Square::E8, Square::A8,
             "q needs the black king on e8 and a rook on a8"},
        };
        // A right is refused if either its king or its rook is away from its home square.
        for (const Home& h : homes)
            if (has(pos.castling_, h.right) &&
                (pos.piece_at(h.king_at) != h.king || pos.piece_at(h.rook_at) != h.rook))
                return std::string("castling right ") + h.text;
        return std::nullopt;
    }

    // If the side not to move were in check, the side to move could capture a king.
    std::optional<std::string> check_side_not_to_move() const {
        Color them = ~pos.side_;
        if (pos.is_attacked(pos.king_square(them), pos.side_, pos.pieces()))
            return "the side not to move (" + color_name(them) + ") is in check";
        return std::nullopt;
    }
};

FenResult Position::from_fen(std::string_view fen) {
    init_bitboards();
    auto fields = text::split_whitespace(fen);
    if (fields.size() < 4)
        return {std::nullopt, "a FEN needs at least 4 fields: board, side to move, castling, en passant"};
    if (fields.size() > 6) return {std::nullopt, "a FEN has at most 6 fields"};
    // Pads a FEN of four or five fields with empty clock fields, which counters then skips.
    fields.resize(6);
    FenReader reader;
    // Kings and pawns are checked before the fields that look at the board around them.
    std::optional<std::string> error = reader.board(fields[0]);
    if (!error) error = reader.check_kings_and_pawns();
    if (!error) error = reader.side(fields[1]);
    if (!error) error = reader.castling(fields[2]);
    if (!error) error = reader.check_castling();
    if (!error) error = reader.en_passant(fields[3]);
    if (!error) error = reader.counters(fields[4], fields[5]);
    if (!error) error = reader.check_side_not_to_move();
    if (error) return {std::nullopt, "invalid FEN: " + *error};
    return {reader.pos, {}};
}

std::string Position::to_fen() const {
    std::string fen;
    // Writes rank 8 first and folds each run of empty squares into one digit; a rank holding only
    // a pawn on e4 becomes "4P3".
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            Piece p = piece_at(make_square(file, rank));
            if (p == Piece::None) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += piece_char(p);
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += side_ == Color::White ? " w " : " b ";
    // The loop below writes the rights in KQkq order; with no rights at all, '-' is written
    // instead.
    if (castling_ == Castling::None) fen += '-';
    for (int i = 0; i < 4; ++i)
        if (has(castling_, Castling(1 << i))) fen += "KQkq"[i];
    fen += ' ' + square_name(en_passant_);
    fen += ' ' + std::to_string(halfmove_clock_) + ' ' + std::to_string(fullmove_number_);
    return fen;
}

// Tests from s outward: the squares a white pawn on s would attack are exactly the squares from
// which a black pawn attacks s, and likewise for the other colour. Sliders use `occupied`, so a
// caller can leave pieces out to see through them.
Bitboard Position::attackers_to(Square s, Bitboard occupied) const {
    return (pawn_attacks(Color::White, s) & pieces(Color::Black, PieceType::Pawn)) |
           (pawn_attacks(Color::Black, s) & pieces(Color::White, PieceType::Pawn)) |
           (knight_attacks(s) & pieces(PieceType::Knight)) |
           (bishop_attacks(s, occupied) & (pieces(PieceType::Bishop) | pieces(PieceType::Queen))) |
           (rook_attacks(s, occupied) & (pieces(PieceType::Rook) | pieces(PieceType::Queen))) |
           (king_attacks(s) & pieces(PieceType::King));
}

// Uses the same pawn symmetry as attackers_to, restricted to one colour, and stops at the first
// kind of piece found.
bool Position::is_attacked(Square s, Color by, Bitboard occupied) const {
    Bitboard them = pieces(by);
    Bitboard queens = pieces(PieceType::Queen);
    return (pawn_attacks(~by, s) & pieces(PieceType::Pawn) & them) ||
           (knight_attacks(s) & pieces(PieceType::Knight) & them) ||
           (king_attacks(s) & pieces(PieceType::King) & them) ||
           (bishop_attacks(s, occupied) & (pieces(PieceType::Bishop) | queens) & them) ||
           (rook_attacks(s, occupied) & (pieces(PieceType::Rook) | queens) & them);
}

// Attackers of our king include our own pieces that cover that square, so the result keeps only
// the enemy's.
Bitboard Position::checkers() const {
    return attackers_to(king_square(side_), pieces()) & pieces(~side_);
}

void Position::make_move(Move m) {
    const Color us = side_;
    const Square from = m.from(), to = m.to();
    const int up = us == Color::White ? 8 : -8;
    // Read before any piece moves, like the capture test below, because the switch changes board_.
    const bool pawn_move = type_of(board_[int(from)]) == PieceType::Pawn;

    // The counters stop at the highest value a FEN holds instead of wrapping to 0.
    if (halfmove_clock_ < 65535) ++halfmove_clock_;
    if (us == Color::Black && fullmove_number_ < 65535) ++fullmove_number_;
    // An en-passant capture leaves to empty but is a pawn move, so it still resets the clock;
    // castling never does.
    if (pawn_move || board_[int(to)] != Piece::None) halfmove_clock_ = 0;
    en_passant_ = Square::None;

    switch (m.kind()) {
        case MoveKind::Normal:
            if (board_[int(to)] != Piece::None) remove_piece(to);
            move_piece(from, to);
            // A two-square push changes the square index by 16: e2 (12) to e4 (28) gives 12 ^ 28
            // == 16 and sets e3. The square is set even when no capture can follow;
            // can_capture_en_passant does that check.
            if (pawn_move && (int(to) ^ int(from)) == 16) en_passant_ = from + up;
            break;
        case MoveKind::Promotion:
            if (board_[int(to)] != Piece::None) remove_piece(to);
            remove_piece(from);
            put_piece(make_piece(us, m.promotion()), to);
            break;
        case MoveKind::EnPassant:
            // The captured pawn stands one rank behind to, on the square the double step ended on.
            remove_piece(to - up);
            move_piece(from, to);
            break;
        case MoveKind::Castling: {
            const bool short_side = to > from;
            move_piece(from, to);
            // The move carries the king's squares. In a short castle e1 to g1 the rook goes from
            // h1 (to+1) to f1 (to-1); in a long castle e1 to c1 it goes from a1 (to-2) to d1
            // (to+1).
            move_piece(short_side ? to + 1 : to - 2, short_side ? to - 1 : to + 1);
            break;
        }
    }
    // Both squares count, so capturing a rook on h8 also drops Black's short right.
    castling_ = castling_ & kCastlingKept[int(from)] & kCastlingKept[int(to)];
    side_ = ~us;
}

bool Position::insufficient_material() const {
    if (pieces(PieceType::Pawn) | pieces(PieceType::Rook) | pieces(PieceType::Queen)) return false;
    Bitboard knights = pieces(PieceType::Knight), bishops = pieces(PieceType::Bishop);
    // Bare kings or a single minor piece cannot mate. Past this line, any knight means at least
    // two minor pieces, which is not counted as insufficient.
    if (!more_than_one(knights | bishops)) return true;
    if (knights) return false;
    // Only bishops remain; they are insufficient only when every bishop of both sides stands on
    // one square colour.
    return (bishops & kLightSquares) == 0 || (bishops & ~kLightSquares) == 0;
}

GameStatus Position::status() const {
    // Checkmate and stalemate are tested before material, so a mate with little material left is
    // still reported as Checkmate.
    if (count_legal_moves() == 0) return in_check() ? GameStatus::Checkmate : GameStatus::Stalemate;
    if (insufficient_material()) return GameStatus::InsufficientMaterial;
    return GameStatus::Ongoing;
}

}  // namespace velmora::chess
