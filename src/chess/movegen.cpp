// Legal move generation: king moves are tested square by square, every other piece is limited to the
// squares that answer a check and, when pinned, to the line of its pin.
#include "chess/position.h"

namespace velmora::chess {

namespace {

// One mask serves both colours: pawns only move forward, so they can reach only their own last
// rank.
constexpr Bitboard kPromotionRanks = kRank1 | kRank8;

// Collects full Move values. Pawn targets arrive as bitboards, and each origin is recovered by
// subtracting the shift: a White up-left capture to e5 (36) with delta 7 comes from 29, f4.
struct ListSink {
    MoveList& list;

    void add(Move m) { list.push_back(m); }
    void piece_moves(Square from, Bitboard targets) {
        while (targets) list.push_back(Move(from, pop_lsb(targets)));
    }
    void pawn_moves(Bitboard targets, int delta) {
        while (targets) {
            Square to = pop_lsb(targets);
            list.push_back(Move(to - delta, to));
        }
    }
    // Each target gives four moves, queen first; a pinned pawn passes a delta taken from its
    // actual squares.
    void promotions(Bitboard targets, int delta) {
        while (targets) {
            Square to = pop_lsb(targets);
            for (PieceType pt : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight})
                list.push_back(Move(to - delta, to, MoveKind::Promotion, pt));
        }
    }
};

// Counts moves without building them, one popcount per target set; a promotion square counts four.
struct CountSink {
    std::size_t count = 0;

    void add(Move) { ++count; }
    void piece_moves(Square, Bitboard targets) { count += popcount(targets); }
    void pawn_moves(Bitboard targets, int) { count += popcount(targets); }
    void promotions(Bitboard targets, int) { count += 4 * popcount(targets); }
};

// Has only add, which is all that en_passant calls, so it serves has_en_passant.
struct CountSinkFor {
    std::size_t count = 0;
    void add(Move) { ++count; }
};

// The side is fixed at compile time, so every direction choice is a constant. pinned_ and target_
// must be set by find_pins and the target computation before pawn_moves, piece_moves or
// slider_moves read them.
template <Color Us>
class Generator {
  public:
    static constexpr Color Them = ~Us;
    static constexpr int Up = Us == Color::White ? 8 : -8;
    // Rank3 is where a first push lands, so a second push from there is the double step; Rank7 is
    // where the next push promotes.
    static constexpr Bitboard Rank3 = Us == Color::White ? kRank3 : kRank6;
    static constexpr Bitboard Rank7 = Us == Color::White ? kRank7 : kRank2;

    // checkers_ are the enemy pieces attacking our king on the full board; later steps branch on
    // whether there are none, one or two.
    explicit Generator(const Position& pos)
        : pos_(pos),
          us_(pos.pieces(Us)),
          them_(pos.pieces(Them)),
          occupied_(us_ | them_),
          king_(pos.king_square(Us)),
          checkers_(pos.attackers_to(king_, occupied_) & them_) {}

    // Only the moves of one piece type to one square, castling left out.
    template <class Sink>
    void generate_to(Sink& sink, PieceType pt, Square to) {
        // The king ignores pins and target_. Each destination is tested with the king lifted off
        // the board, so a checking slider still covers the square behind it.
        if (pt == PieceType::King) {
            if (contains(king_attacks(king_) & ~us_, to) &&
                !pos_.is_attacked(to, Them, occupied_ ^ square_bb(king_)))
                sink.add(Move(king_, to));
            return;
        }
        // In double check only the king can move.
        if (more_than_one(checkers_)) return;
        find_pins();
        // With one checker the target is the checker plus the squares between it and the king,
        // otherwise any square not ours, then cut down to `to`; a rook on e8 checking a king on e1
        // gives e2..e8.
        target_ = (checkers_ ? between(king_, lsb(checkers_)) | checkers_ : ~us_) & square_bb(to);
        switch (pt) {
            case PieceType::Pawn:
                pawn_moves(sink);
                // En passant is tried only when `to` is the en-passant square, and it runs its own
                // legality test instead of using target_.
                if (to == pos_.en_passant_square()) en_passant(sink);
                break;
            case PieceType::Knight:
                // Knight steps are symmetric, so the knights able to reach `to` stand on
                // knight_attacks(to); target_ is empty when `to` does not answer the check.
                for (Bitboard b = ours(PieceType::Knight) & ~pinned_ & knight_attacks(to); b;)
                    sink.piece_moves(pop_lsb(b), target_);
                break;
            case PieceType::Bishop:
                slider_moves<PieceType::Bishop>(sink);
                break;
            case PieceType::Rook:
                slider_moves<PieceType::Rook>(sink);
                break;
            case PieceType::Queen:
                slider_moves<PieceType::Queen>(sink);
                break;
            default:
                break;
        }
    }

    // The legal castling moves; none in check.
    template <class Sink>
    void generate_castling(Sink& sink) const {
        if (!checkers_) castling(sink);
    }

    // Whether an en-passant capture is legal (a double check leaves none).
    bool has_en_passant() const {
        if (more_than_one(checkers_)) return false;
        // The counting sink takes only add, which is all that en_passant uses.
        CountSinkFor sink;
        en_passant(sink);
        return sink.count > 0;
    }

    template <class Sink>
    void generate(Sink& sink) {
        // King moves come first because they are tested on their own. Pins and the target must
        // then be set before the other pieces read pinned_ and target_.
        king_moves(sink);
        if (more_than_one(checkers_)) return;
        find_pins();
        target_ = checkers_ ? between(king_, lsb(checkers_)) | checkers_ : ~us_;
        pawn_moves(sink);
        piece_moves(sink);
        en_passant(sink);
        // Castling does not use target_; it is never legal in check and tests its own squares.
        if (!checkers_) castling(sink);
    }

  private:
    static constexpr Bitboard up(Bitboard b) { return Us == Color::White ? north(b) : south(b); }
    static constexpr Bitboard up_left(Bitboard b) {
        return Us == Color::White ? north_west(b) : south_west(b);
    }
    static constexpr Bitboard up_right(Bitboard b) {
        return Us == Color::White ? north_east(b) : south_east(b);
    }
    // Index deltas matching up_left and up_right (White +7 and +9, Black -9 and -7), used to
    // recover each capture's origin.
    static constexpr int UpLeft = Us == Color::White ? 7 : -9;
    static constexpr int UpRight = Us == Color::White ? 9 : -7;

    Bitboard ours(PieceType pt) const { return pos_.pieces(Us, pt); }
    Bitboard theirs(PieceType pt) const { return pos_.pieces(Them, pt); }

    template <class Sink>
    void king_moves(Sink& sink) const {
        // Lifting the king lets a slider's attack pass through its square, so a step back along
        // the checking line is rejected.
        Bitboard without_king = occupied_ ^ square_bb(king_);
        Bitboard targets = king_attacks(king_) & ~us_, safe = 0;
        while (targets) {
            Square to = pop_lsb(targets);
            if (!pos_.is_attacked(to, Them, without_king)) safe |= square_bb(to);
        }
        sink.piece_moves(king_, safe);
    }

    // Our pieces that alone stand between our king and an enemy slider.
    void find_pins() {
        // Rays from the king are blocked only by enemy pieces, so they reach every enemy slider of
        // the right kind with nothing but our pieces, or nothing, in the way.
        Bitboard snipers =
            (rook_attacks(king_, them_) & (theirs(PieceType::Rook) | theirs(PieceType::Queen))) |
            (bishop_attacks(king_, them_) & (theirs(PieceType::Bishop) | theirs(PieceType::Queen)));
        pinned_ = 0;
        while (snipers) {
            Bitboard blockers = between(king_, pop_lsb(snipers)) & us_;
            // Exactly one of our pieces between king and sniper is pinned; two or more shield each
            // other and none is pinned.
            if (blockers && !more_than_one(blockers)) pinned_ |= blockers;
        }
    }

    template <class Sink>
    void pawn_moves(Sink& sink) const {
        const Bitboard pawns = ours(PieceType::Pawn);
        const Bitboard free = pawns & ~pinned_;
        const Bitboard empty = ~occupied_;

        // Single pushes are found before target_ is applied, because a double step needs only the
        // first square empty. Masking first would lose a double step that blocks a check when the
        // first square does not.
        Bitboard single = up(free) & empty;
        Bitboard dbl = up(single & Rank3) & empty & target_;
        single &= target_;
        Bitboard left = up_left(free) & them_ & target_;
        Bitboard right = up_right(free) & them_ & target_;
        // Promotion squares are left out here and handed to promotions below.
        sink.pawn_moves(single & ~kPromotionRanks, Up);
        sink.pawn_moves(dbl, 2 * Up);
        sink.pawn_moves(left & ~kPromotionRanks, UpLeft);
        sink.pawn_moves(right & ~kPromotionRanks, UpRight);
        if (free & Rank7) {  // seldom: counting empty sets costs the counting sink a popcount each
            sink.promotions(single & kPromotionRanks, Up);
            sink.promotions(left & kPromotionRanks, UpLeft);
            sink.promotions(right & kPromotionRanks, UpRight);
        }

        // A pinned pawn may still move along its pin line: on e2, pinned on the e-file, it may
        // push but not capture; pinned on a diagonal, it may only capture along it.
        for (Bitboard b = pawns & pinned_; b;) {
            Square from = pop_lsb(b);
            Bitboard mask = line(king_, from) & target_;
            Bitboard one = up(square_bb(from)) & empty;
            Bitboard moves = (one | (up(one & Rank3) & empty) | (pawn_attacks(Us, from) & them_)) & mask;
            while (moves) {
                Square to = pop_lsb(moves);
                if (contains(kPromotionRanks, to))
                    sink.promotions(square_bb(to), int(to) - int(from));
                else
                    sink.add(Move(from, to));
            }
        }
    }

    template <PieceType Pt, class Sink>
    void slider_moves(Sink& sink) const {
        for (Bitboard b = ours(Pt); b;) {
            Square from = pop_lsb(b);
            Bitboard targets = target_;
            if constexpr (Pt == PieceType::Bishop) targets &= bishop_attacks(from, occupied_);
            if constexpr (Pt == PieceType::Rook) targets &= rook_attacks(from, occupied_);
            if constexpr (Pt == PieceType::Queen) targets &= queen_attacks(from, occupied_);
            // A pinned slider keeps only squares on the line through king and itself, which
            // includes moving towards or taking the pinner.
            if (contains(pinned_, from)) targets &= line(king_, from);
            sink.piece_moves(from, targets);
        }
    }

    template <class Sink>
    void piece_moves(Sink& sink) const {
        // A pinned knight can never move.
        for (Bitboard b = ours(PieceType::Knight) & ~pinned_; b;) {
            Square from = pop_lsb(b);
            sink.piece_moves(from, knight_attacks(from) & target_);
        }
        slider_moves<PieceType::Bishop>(sink);
        slider_moves<PieceType::Rook>(sink);
        slider_moves<PieceType::Queen>(sink);
    }

    // Tested on the board after the capture, which covers pins along the rank and checks it answers.
    template <class Sink>
    void en_passant(Sink& sink) const {
        const Square ep = pos_.en_passant_square();
        if (ep == Square::None) return;
        // The captured pawn stands one push behind the target square: White capturing on e6 takes
        // the pawn on e5.
        const Square victim = ep - Up;
        const Bitboard rooks = theirs(PieceType::Rook) | theirs(PieceType::Queen);
        const Bitboard bishops = theirs(PieceType::Bishop) | theirs(PieceType::Queen);
        // A checking knight or pawn other than the victim cannot be answered by this capture, so
        // none is legal; a check given by the victim itself ends with its removal.
        const Bitboard leapers =
            checkers_ & ~square_bb(victim) & (theirs(PieceType::Knight) | theirs(PieceType::Pawn));
        if (leapers) return;
        // Attacks of the other colour from ep give the squares our capturing pawns stand on: for
        // e6 with White to move, d5 and f5.
        for (Bitboard b = pawn_attacks(Them, ep) & ours(PieceType::Pawn); b;) {
            Square from = pop_lsb(b);
            // After the capture, mover and victim leave their squares and the mover stands on ep.
            // Any slider that then sees the king rejects the move, including a diagonal pin on the
            // capturer.
            Bitboard after = (occupied_ ^ square_bb(from) ^ square_bb(victim)) | square_bb(ep);
            if ((rook_attacks(king_, after) & rooks) || (bishop_attacks(king_, after) & bishops)) continue;
            sink.add(Move(from, ep, MoveKind::EnPassant));
        }
    }

    template <class Sink>
    void castling(Sink& sink) const {
        struct Side {
            Castling right;
            Square king_to, rook_from;
            Square path[2];  // squares the king crosses, which must not be attacked
        };
        // Written for White and mirrored by flip, so Black's entries use g8, h8 and f8, and c8, a8
        // and d8.
        static constexpr Side sides[] = {
            {Us == Color::White ? Castling::WhiteShort : Castling::BlackShort,
             flip(Square::G1),
             flip(Square::H1),
             {flip(Square::F1), flip(Square::G1)}},
            {Us == Color::White ? Castling::WhiteLong : Castling::BlackLong,
             flip(Square::C1),
             flip(Square::A1),
             {flip(Square::D1), flip(Square::C1)}},
        };
        for (const Side& side : sides) {
            // Requires the right and every square between king and rook empty, so the long side
            // also needs b1 (b8) free though the king never crosses it.
            if (!has(pos_.castling_rights(), side.right) || (between(king_, side.rook_from) & occupied_))
                continue;
            if (pos_.is_attacked(side.path[0], Them, occupied_) ||
                pos_.is_attacked(side.path[1], Them, occupied_))
                continue;
            // The move names only the king's start and destination; legal_castling tells the sides
            // apart by the destination.
            sink.add(Move(king_, side.king_to, MoveKind::Castling));
        }
    }

    static constexpr Square flip(Square s) { return Us == Color::White ? s : flip_rank(s); }

    // Held by reference, so a Generator must not outlive the Position it reads.
    const Position& pos_;
    const Bitboard us_, them_, occupied_;
    const Square king_;
    const Bitboard checkers_;
    // These start empty and have meaning only after generate or generate_to has set them.
    Bitboard pinned_ = 0;
    Bitboard target_ = 0;
};

// Picks the instantiation for the side to move.
template <class Sink>
void generate(const Position& pos, Sink& sink) {
    if (pos.side_to_move() == Color::White)
        Generator<Color::White>(pos).generate(sink);
    else
        Generator<Color::Black>(pos).generate(sink);
}

}  // namespace

MoveList Position::legal_moves() const {
    MoveList list;
    ListSink sink{list};
    generate(*this, sink);
    return list;
}

// Same walk as legal_moves, but the counting sink sums target set sizes and builds no list.
std::size_t Position::count_legal_moves() const {
    CountSink sink;
    generate(*this, sink);
    return sink.count;
}

// Builds the whole legal list and searches it, so m counts as legal exactly when the generator
// would produce it.
bool Position::is_legal(Move m) const {
    return legal_moves().contains(m);
}

// Moves of one piece type that land on `to`, with castling left out; for other pieces, double
// check gives an empty list.
MoveList Position::legal_moves_to(PieceType pt, Square to) const {
    MoveList list;
    ListSink sink{list};
    if (side_ == Color::White)
        Generator<Color::White>(*this).generate_to(sink, pt, to);
    else
        Generator<Color::Black>(*this).generate_to(sink, pt, to);
    return list;
}

// The short castle is the one whose king moves to a higher square, e1 (4) to g1 (6) against c1 (2)
// for the long one; with no such legal move the result is nullopt.
std::optional<Move> Position::legal_castling(bool short_side) const {
    MoveList list;
    ListSink sink{list};
    if (side_ == Color::White)
        Generator<Color::White>(*this).generate_castling(sink);
    else
        Generator<Color::Black>(*this).generate_castling(sink);
    for (Move m : list)
        if ((m.to() > m.from()) == short_side) return m;
    return std::nullopt;
}

bool Position::has_legal_en_passant() const {
    // Most double steps land beside no pawn that could take: no need to look at checks and pins.
    if (!(pawn_attacks(~side_, en_passant_) & pieces(side_, PieceType::Pawn))) return false;
    // Only when some pawn stands ready does the generator's full test of checks and pins run.
    return side_ == Color::White ? Generator<Color::White>(*this).has_en_passant()
                                 : Generator<Color::Black>(*this).has_en_passant();
}

}  // namespace velmora::chess
