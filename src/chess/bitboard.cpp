/*
 * Builds the attack tables that the inline lookups in bitboard.h read: fixed-step sets for pawns,
 * knights and kings, fancy-magic tables for rooks and bishops, and the between and line sets for
 * every pair of squares. Sliding sets are first computed by walking rays with slide, then stored
 * in rook_table and bishop_table, where each square takes a consecutive block of slots addressed
 * through its Magic entry. fill_tables must run before any lookup. init_bitboards guards it with a
 * function-local static so it runs once, and a namespace-scope constant calls it during static
 * initialisation.
 */
#include "chess/bitboard.h"

#include <initializer_list>
#include <utility>

namespace velmora::chess {

namespace detail {
// Static storage, so every table reads zero until fill_tables writes it.
Tables tables;
}

namespace {

using detail::Magic;
using detail::Tables;

// One pool for all rook squares: init_magics hands each square the next 2^popcount(mask) slots in
// square order, so the pool must hold the sum of those counts over the 64 squares.
Bitboard rook_table[0x19000];
// The same pool scheme for bishops, whose masks are smaller.
Bitboard bishop_table[0x1480];

// Each step is a (file, rank) delta; slide walks each one until it leaves the board.
constexpr int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool on_board(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Squares reached from s along the given steps, stopping at the first occupied square.
Bitboard slide(Square s, const int (&steps)[4][2], Bitboard occupied) {
    Bitboard result = 0;
    for (const auto& step : steps) {
        int f = file_of(s) + step[0], r = rank_of(s) + step[1];
        for (; on_board(f, r); f += step[0], r += step[1]) {
            result |= square_bb(make_square(f, r));
            if (contains(occupied, make_square(f, r))) break;
        }
    }
    return result;
}

// Steps that leave the board are dropped: a knight on a1 keeps only b3 and c2.
Bitboard leaper(Square s, std::initializer_list<std::pair<int, int>> steps) {
    Bitboard result = 0;
    for (auto [df, dr] : steps)
        if (on_board(file_of(s) + df, rank_of(s) + dr))
            result |= square_bb(make_square(file_of(s) + df, rank_of(s) + dr));
    return result;
}

// Multipliers found once by the search below; kept so start-up needs no search.
// clang-format off
constexpr Bitboard kRookMagics[64] = {
    0x1080004008801020ULL, 0x0840092002C03000ULL, 0x1900200010400900ULL,
    0x0880100008000480ULL, 0x4200100420080200ULL, 0x8100020100080400ULL,
    0x0200040110886200ULL, 0x0200008040220411ULL, 0x0404800084400220ULL,
    0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000A001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL,
    0x0442000102105084ULL, 0x9080010020804100ULL, 0x0040404000201009ULL,
    0x0000808010002009ULL, 0x2200090021D00100ULL, 0x0008008008040080ULL,
    0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000A0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL,
    0x1000100080080080ULL, 0x0442000A00049020ULL, 0x2100040080020080ULL,
    0x0800120400900148ULL, 0x0010040A00128541ULL, 0x2800804000800030ULL,
    0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xC100020080800400ULL, 0x0002000802000401ULL,
    0x0182085882000401ULL, 0x0220204000808000ULL, 0x2860100040024022ULL,
    0x0001002004110040ULL, 0x99101042000A0020ULL, 0x0004080004008080ULL,
    0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040A00300ULL,
    0x0801100280080480ULL, 0x0242009008200600ULL, 0x1002000489500200ULL,
    0x0040800200010080ULL, 0x0091800041000080ULL, 0x0000209300488001ULL,
    0x04C1002414824001ULL, 0x020020000B001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084C0007ULL, 0x0888221800813004ULL,
    0x4000002840840112ULL,
};
constexpr Bitboard kBishopMagics[64] = {
    0x10102002004A1420ULL, 0x8020040400584008ULL, 0x10510800811201C8ULL,
    0x5204042080000088ULL, 0x2204106880000002ULL, 0x1401042004000000ULL,
    0x0400880410042004ULL, 0x0028208200A02020ULL, 0x1500241990010E00ULL,
    0x8001200182020A40ULL, 0x40004101030B0000ULL, 0x8002041042000100ULL,
    0x4010011041020038ULL, 0x0000010421044000ULL, 0x1500210808020A00ULL,
    0x8000088400880520ULL, 0x0405004010040100ULL, 0x1005823210040108ULL,
    0x2708008102040011ULL, 0x4048200404009100ULL, 0x0018104101400024ULL,
    0x0003000601190101ULL, 0x8004803108491000ULL, 0x8014241200820800ULL,
    0x0006E080100C3040ULL, 0x0501044A11041800ULL, 0x9020300008004045ULL,
    0x0894080000220040ULL, 0x1001010083104000ULL, 0x5004030040900080ULL,
    0x000400422C012400ULL, 0x0002128698404812ULL, 0x1010108404900440ULL,
    0x0928021182084100ULL, 0x2006080409020024ULL, 0x1010202020180080ULL,
    0xA010008200202200ULL, 0x2098015100019004ULL, 0x0002041440810811ULL,
    0x802A02020000B098ULL, 0x0009015090004060ULL, 0x4000821082081001ULL,
    0x0100210040420800ULL, 0x0800004010488A00ULL, 0x2000081104004040ULL,
    0x4C8E029015000082ULL, 0x0420340322224842ULL, 0x1298260043400210ULL,
    0x0000822802400008ULL, 0x00008A0101600000ULL, 0x3040003412080021ULL,
    0x3040290220884800ULL, 0x4A1500401041004AULL, 0x8010200282020781ULL,
    0x0020203142209091ULL, 0x0070300600902110ULL, 0x0040808800B62048ULL,
    0x0000810400C44420ULL, 0x00080400440C0441ULL, 0x8340080020840411ULL,
    0x0000000104208200ULL, 0x0000800810D00080ULL, 0x0400530411080200ULL,
    0x4040702400932244ULL,
};
// clang-format on

// xorshift64*; a fixed seed makes any search give the same tables on every run.
struct Random {
    // A zero state would only ever yield zero, so the seed passed in must be nonzero.
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ULL;
    }
    // ANDing three draws keeps each bit with probability one eighth, so candidates have few set
    // bits.
    std::uint64_t sparse() { return next() & next() & next(); }
};

// Subsets of one square's mask with their attack sets, and the slots already filled by the magic on
// trial (epoch tells slots of earlier trials from this one).
struct Trial {
    // 4096 entries fit the largest mask, a rook's in a corner with 12 bits (a2..a7 and b1..g1),
    // which has 2^12 subsets.
    Bitboard occupancy[4096], reference[4096];
    // Slots are never cleared between attempts: a slot counts as filled only when its epoch equals
    // the current attempt.
    int epoch[4096] = {};
    int size = 0, attempt = 0;

    // Two subsets may share a slot only when their attack sets are equal; otherwise the magic
    // fails. A failed attempt leaves its writes behind, and the next attempt overwrites them
    // because their epochs are older.
    bool fits(const Magic& m, Bitboard* slots) {
        ++attempt;
        for (int k = 0; k < size; ++k) {
            unsigned idx = m.index(occupancy[k]);
            if (epoch[idx] < attempt) {
                epoch[idx] = attempt;
                slots[idx] = reference[k];
            } else if (slots[idx] != reference[k]) {
                return false;
            }
        }
        return true;
    }
};

// Fancy magics: each square gets a multiplier that maps every subset of its mask to a slot holding the
// right attack set. The stored multiplier is checked like any candidate; a search takes over if it fails.
void init_magics(Magic (&magics)[64], Bitboard* table, const int (&steps)[4][2],
                 const Bitboard (&known)[64]) {
    // Static, so the arrays stay off the stack and attempt keeps rising over all squares and both
    // calls, keeping earlier epochs below it.
    static Trial trial;
    Random rng{0x9E3779B97F4A7C15ULL};
    Bitboard* next_slot = table;
    for (int i = 0; i < 64; ++i) {
        Square s = square_at(i);
        // Edge squares are dropped from the mask except on the rank and file through s, since the
        // last square of a ray is attacked whether occupied or not; for a rook on a1 only rank 8
        // and file H are edges.
        Bitboard edges = ((kRank1 | kRank8) & ~(kRank1 << (8 * rank_of(s)))) |
                         ((kFileA | kFileH) & ~(kFileA << file_of(s)));
        Magic& m = magics[i];
        m.mask = slide(s, steps, 0) & ~edges;
        // The shift keeps the top popcount(mask) bits of the product, so every index lies below
        // trial.size.
        m.shift = 64 - popcount(m.mask);
        m.attacks = next_slot;
        trial.size = 0;
        Bitboard subset = 0;
        // With mask bits {1,3} the walk gives 0, bit 1, bit 3, both bits, then returns to 0 and
        // stops.
        do {  // every subset of the mask (Carry-Rippler)
            trial.occupancy[trial.size] = subset;
            trial.reference[trial.size++] = slide(s, steps, subset);
            subset = (subset - m.mask) & m.mask;
        } while (subset);
        // The stored multiplier is tried first; the search loop runs only if it fails.
        m.magic = known[i];
        while (!trial.fits(m, next_slot)) {
            // Candidates whose product with the mask has fewer than 6 set bits in its top byte are
            // skipped before the full test.
            do m.magic = rng.sparse();
            while (popcount((m.magic * m.mask) >> 56) < 6);
        }
        // The next square's block starts right after this one, trial.size slots further.
        next_slot += trial.size;
    }
}

void init_leapers(Tables& t) {
    for (int i = 0; i < 64; ++i) {
        Square s = square_at(i);
        // White pawns attack towards rank 8 and Black towards rank 1; squares on the last ranks
        // still get entries.
        t.pawn_attacks[int(Color::White)][i] = leaper(s, {{-1, 1}, {1, 1}});
        t.pawn_attacks[int(Color::Black)][i] = leaper(s, {{-1, -1}, {1, -1}});
        t.knight_attacks[i] =
            leaper(s, {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}});
        t.king_attacks[i] = leaper(s, {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}});
    }
}

// For squares sharing a rank, file or diagonal, line holds the full line and between the squares
// strictly inside it; other pairs, and a square with itself, get 0.
void init_lines(Tables& t) {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            Square sa = square_at(a), sb = square_at(b);
            t.between[a][b] = t.line[a][b] = 0;
            if (a == b) continue;
            for (const auto* steps : {&kRookSteps, &kBishopSteps}) {
                if (!contains(slide(sa, *steps, 0), sb)) continue;
                // Rays from both ends meet only on their common line, and a and b are added back:
                // for a1 and h1 the rays share b1..g1, giving all of rank 1.
                t.line[a][b] = (slide(sa, *steps, 0) & slide(sb, *steps, 0)) | square_bb(sa) | square_bb(sb);
                // Each end's rays stop at the other end, so only the inner squares remain: a1 and
                // d1 give b1 and c1.
                t.between[a][b] = slide(sa, *steps, square_bb(sb)) & slide(sb, *steps, square_bb(sa));
            }
        }
    }
}

// No step reads another's output; init_lines walks rays with slide rather than using the magic
// tables.
void fill_tables() {
    Tables& t = detail::tables;
    init_leapers(t);
    init_magics(t.rook, rook_table, kRookSteps, kRookMagics);
    init_magics(t.bishop, bishop_table, kBishopSteps, kBishopMagics);
    init_lines(t);
}

// This namespace-scope initialiser calls init_bitboards during static initialisation, before main.
const bool filled_at_start_up = (init_bitboards(), true);

}  // namespace

void init_bitboards() {
    // The function-local static runs fill_tables once, on the first call, and C++ makes concurrent
    // first calls wait for it.
    static const bool filled = (fill_tables(), true);
    (void)filled;
}

}  // namespace velmora::chess
