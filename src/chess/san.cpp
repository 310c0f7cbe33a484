#include "chess/san.h"

#include "text/text.h"

namespace velmora::chess {

namespace {

constexpr std::string_view kPieceLetters = "PNBRQK";

std::string disambiguation(const Position& pos, const MoveList& legal, Move m) {
    const PieceType pt = type_of(pos.piece_at(m.from()));
    bool rivals = false, same_file = false, same_rank = false;
    for (Move other : legal) {
        if (other.to() != m.to() || other.from() == m.from() || type_of(pos.piece_at(other.from())) != pt)
            continue;
        rivals = true;
        same_file |= file_of(other.from()) == file_of(m.from());
        same_rank |= rank_of(other.from()) == rank_of(m.from());
    }
    if (!rivals) return {};
    std::string name = square_name(m.from());
    if (!same_file) return name.substr(0, 1);
    if (!same_rank) return name.substr(1, 1);
    return name;
}

std::string check_mark(const Position& pos, Move m) {
    Position after = pos.play(m);
    if (!after.in_check()) return {};
    return after.count_legal_moves() == 0 ? "#" : "+";
}

bool is_suffix_mark(char c) {
    return c == '+' || c == '#' || c == '!' || c == '?';
}

// Drops check marks, annotation glyphs and an "e.p." after an en-passant capture.
std::string_view strip_suffixes(std::string_view s) {
    for (;;) {
        if (!s.empty() && (text::is_space(s.front()) || text::is_space(s.back()))) s = text::trim(s);
        if (s.empty()) return s;
        if (is_suffix_mark(s.back()))
            s.remove_suffix(1);
        else if (s.back() == '.' && s.ends_with("e.p."))
            s.remove_suffix(4);
        else
            return s;
    }
}

// What a SAN text asks for; a move matches when it agrees on every given part.
struct SanPattern {
    PieceType piece = PieceType::Pawn;
    Square to = Square::None;
    int from_file = -1, from_rank = -1;
    PieceType promotion = PieceType::None;
};

std::optional<PieceType> piece_from_letter(char c) {
    switch (c) {
        case 'N':
            return PieceType::Knight;
        case 'B':
            return PieceType::Bishop;
        case 'R':
            return PieceType::Rook;
        case 'Q':
            return PieceType::Queen;
        case 'K':
            return PieceType::King;
        default:
            return std::nullopt;
    }
}

std::optional<SanPattern> read_pattern(std::string_view s) {
    SanPattern p;
    if (s.size() >= 2 && piece_from_letter(char(s.back() & ~0x20)) && (s.back() & ~0x20) != 'K' &&
        (s[s.size() - 2] == '=' || s[s.size() - 2] == '1' || s[s.size() - 2] == '8')) {
        auto promotion = piece_from_letter(char(s.back() & ~0x20));
        if (!promotion || *promotion == PieceType::King) return std::nullopt;
        p.promotion = *promotion;
        s.remove_suffix(1);
        if (s.back() == '=') s.remove_suffix(1);
    }
    if (s.size() < 2) return std::nullopt;
    const int to_file = s[s.size() - 2] - 'a', to_rank = s[s.size() - 1] - '1';
    if (to_file < 0 || to_file > 7 || to_rank < 0 || to_rank > 7) return std::nullopt;
    p.to = make_square(to_file, to_rank);
    s.remove_suffix(2);
    const bool capture = !s.empty() && s.back() == 'x';
    if (capture) s.remove_suffix(1);
    if (!s.empty() && piece_from_letter(s.front())) {
        p.piece = *piece_from_letter(s.front());
        s.remove_prefix(1);
    }
    if (!s.empty() && s.front() >= 'a' && s.front() <= 'h') {
        p.from_file = s.front() - 'a';
        s.remove_prefix(1);
    }
    if (!s.empty() && s.front() >= '1' && s.front() <= '8') {
        p.from_rank = s.front() - '1';
        s.remove_prefix(1);
    }
    if (!s.empty()) return std::nullopt;
    if (p.piece == PieceType::Pawn && p.from_file < 0) {
        if (capture) return std::nullopt;  // a pawn capture names its file
        p.from_file = file_of(p.to);
    }
    if (p.piece != PieceType::Pawn && p.promotion != PieceType::None) return std::nullopt;
    return p;
}

bool matches(const Position& pos, Move m, const SanPattern& p) {
    return m.to() == p.to && m.kind() != MoveKind::Castling && type_of(pos.piece_at(m.from())) == p.piece &&
           m.promotion() == p.promotion && (p.from_file < 0 || file_of(m.from()) == p.from_file) &&
           (p.from_rank < 0 || rank_of(m.from()) == p.from_rank);
}

// The pieces of `candidates`, standing on lines through `s`, that nothing in `occupied` blocks from
// it. With the empty-board lines as candidates this is a slider's attack without the large attack
// tables, which a game's replay would mostly miss in the cache.
Bitboard unblocked(Square s, Bitboard candidates, Bitboard occupied) {
    Bitboard found = 0;
    for (Bitboard b = candidates; b;) {
        const Square from = pop_lsb(b);
        if (!(between(s, from) & occupied)) found |= square_bb(from);
    }
    return found;
}

// Whether a piece of `them`, `taken` left out, attacks `s` with `occupied` on the board. No king
// attacks: the kings never stand side by side.
bool attacked_without_king(const Position& pos, Square s, Color them, Bitboard occupied, Bitboard taken) {
    const Bitboard theirs = pos.pieces(them) & ~taken;
    const Bitboard queens = pos.pieces(PieceType::Queen);
    if ((knight_attacks(s) & pos.pieces(PieceType::Knight) & theirs) ||
        (pawn_attacks(~them, s) & pos.pieces(PieceType::Pawn) & theirs))
        return true;
    const Bitboard sliders = ((rook_attacks(s, 0) & (pos.pieces(PieceType::Rook) | queens)) |
                              (bishop_attacks(s, 0) & (pos.pieces(PieceType::Bishop) | queens))) &
                             theirs;
    return unblocked(s, sliders, occupied) != 0;
}

// The move a pattern names when a quick look settles it: exactly one piece of the kind can go to
// the square and the move leaves its king unattacked. The null move when the moves to the square
// have to decide.
Move quick_match(const Position& pos, const SanPattern& p) {
    const Color us = pos.side_to_move();
    const Bitboard occupied = pos.pieces();
    const Bitboard ours = pos.pieces(us, p.piece);
    if (contains(pos.pieces(us), p.to)) return Move();
    Bitboard from = 0;
    switch (p.piece) {
        case PieceType::Knight:
            from = knight_attacks(p.to) & ours;
            break;
        case PieceType::Bishop:
            from = unblocked(p.to, bishop_attacks(p.to, 0) & ours, occupied);
            break;
        case PieceType::Rook:
            from = unblocked(p.to, rook_attacks(p.to, 0) & ours, occupied);
            break;
        case PieceType::Queen:
            from = unblocked(p.to, (bishop_attacks(p.to, 0) | rook_attacks(p.to, 0)) & ours, occupied);
            break;
        case PieceType::King:
            from = king_attacks(p.to) & ours;
            break;
        case PieceType::Pawn: {
            // No pawn reaches its own first rank; the square behind it would be off the board.
            if (relative_rank(us, p.to) == 0) return Move();
            if (p.to == pos.en_passant_square()) return Move();
            const int up = us == Color::White ? 8 : -8;
            if (contains(occupied, p.to)) {
                from = pawn_attacks(~us, p.to) & ours;
            } else {
                const Square one = Square(int(p.to) - up);
                if (contains(ours, one))
                    from = square_bb(one);
                else if (!contains(occupied, one) && relative_rank(us, p.to) == 3)
                    from = square_bb(Square(int(p.to) - 2 * up)) & ours;
            }
            const bool last_rank = relative_rank(us, p.to) == 7;
            if (last_rank != (p.promotion != PieceType::None)) return Move();
            break;
        }
        default:
            return Move();
    }
    if (p.from_file >= 0) from &= kFileA << p.from_file;
    if (p.from_rank >= 0) from &= kRank1 << (8 * p.from_rank);
    if (!from || more_than_one(from)) return Move();
    const Square origin = lsb(from);
    const Bitboard taken = square_bb(p.to);
    if (p.piece == PieceType::King) {
        if (contains(king_attacks(p.to), pos.king_square(~us)) ||
            attacked_without_king(pos, p.to, ~us, occupied ^ from, taken))
            return Move();
        return Move(origin, p.to);
    }
    // A pin, or a check the move does not answer.
    if (attacked_without_king(pos, pos.king_square(us), ~us, (occupied ^ from) | taken, taken)) return Move();
    return p.promotion != PieceType::None ? Move(origin, p.to, MoveKind::Promotion, p.promotion)
                                          : Move(origin, p.to);
}

// The one legal move to the pattern's square that matches it; none when there are none or two.
std::optional<Move> search_moves_to(const Position& pos, const SanPattern& p) {
    std::optional<Move> found;
    for (Move m : pos.legal_moves_to(p.piece, p.to)) {
        if (!matches(pos, m, p)) continue;
        if (found) return std::nullopt;
        found = m;
    }
    return found;
}

}  // namespace

std::string to_san(const Position& pos, Move m) {
    const MoveList legal = pos.legal_moves();
    if (!legal.contains(m)) return {};
    if (m.kind() == MoveKind::Castling) return (m.to() > m.from() ? "O-O" : "O-O-O") + check_mark(pos, m);

    const PieceType pt = type_of(pos.piece_at(m.from()));
    const bool capture = pos.piece_at(m.to()) != Piece::None || m.kind() == MoveKind::EnPassant;
    std::string san;
    if (pt == PieceType::Pawn) {
        if (capture) san += square_name(m.from()).substr(0, 1);
    } else {
        san += kPieceLetters[int(pt)];
        san += disambiguation(pos, legal, m);
    }
    if (capture) san += 'x';
    san += square_name(m.to());
    if (m.kind() == MoveKind::Promotion) {
        san += '=';
        san += kPieceLetters[int(m.promotion())];
    }
    return san + check_mark(pos, m);
}

std::optional<Move> parse_san(const Position& pos, std::string_view san) {
    std::string_view s = strip_suffixes(san);
    if (!s.empty() && (s.front() == 'O' || s.front() == '0')) {
        if (s == "O-O" || s == "0-0") return pos.legal_castling(true);
        if (s == "O-O-O" || s == "0-0-0") return pos.legal_castling(false);
    }
    auto pattern = read_pattern(s);
    if (!pattern) return std::nullopt;
    if (const Move move = quick_match(pos, *pattern)) return move;
    return search_moves_to(pos, *pattern);
}

}  // namespace velmora::chess
