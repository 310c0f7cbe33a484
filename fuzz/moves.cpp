// SAN and UCI readers: the input's first line is a FEN (the start position when it does not read),
// the rest are move texts tried in that position, each accepted one played. In every position
// reached, the SAN and UCI of each legal move, in the forms PGN files hold, read back to that move;
// any text the readers accept names a legal move that agrees with what the text says.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/position.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "fuzz_support.h"
#include "text/text.h"

namespace {

using namespace velmora;
using chess::Move;
using chess::MoveKind;
using chess::PieceType;
using chess::Position;

constexpr std::size_t kMostPlies = 64;

// The SAN of a move other than castling written with its origin in full ("Ng1f3", "e7e8q"), as some PGN
// writers do.
std::string long_san(const Position& pos, Move m) {
    std::string san;
    const PieceType piece = chess::type_of(pos.piece_at(m.from()));
    if (piece != PieceType::Pawn) san += "PNBRQK"[int(piece)];
    san += chess::square_name(m.from());
    if (pos.piece_at(m.to()) != chess::Piece::None || m.kind() == MoveKind::EnPassant) san += 'x';
    san += chess::square_name(m.to());
    if (m.kind() == MoveKind::Promotion) san += " nbrq"[int(m.promotion())];
    return san;
}

void check_legal_moves(const Position& pos) {
    for (Move m : pos.legal_moves()) {
        const std::string san = chess::to_san(pos, m);
        FUZZ_CHECK(!san.empty());
        const Position after = pos.play(m);
        const char mark = san.back();
        FUZZ_CHECK((mark == '#') == after.is_checkmate());
        FUZZ_CHECK((mark == '+') == (after.in_check() && !after.is_checkmate()));
        for (const std::string& form : {san, san + "!?"}) FUZZ_CHECK(chess::parse_san(pos, form) == m);
        if (m.kind() != MoveKind::Castling) {
            FUZZ_CHECK(chess::parse_san(pos, long_san(pos, m)) == m);
            FUZZ_CHECK(chess::parse_san(pos, long_san(pos, m) + "+") == m);
        } else {
            std::string zeros = san;
            for (char& c : zeros)
                if (c == 'O') c = '0';
            FUZZ_CHECK(chess::parse_san(pos, zeros) == m);
        }
        if (m.kind() == MoveKind::EnPassant) FUZZ_CHECK(chess::parse_san(pos, san + " e.p.") == m);

        const std::string uci = chess::to_uci(m);
        FUZZ_CHECK(chess::parse_uci(pos, uci) == m);
        if (m.kind() == MoveKind::Promotion) {
            std::string upper = uci;
            upper.back() = text::to_upper(upper.back());
            FUZZ_CHECK(chess::parse_uci(pos, upper) == m);
            FUZZ_CHECK(!chess::parse_uci(pos, uci.substr(0, 4)));
        }
    }
}

// A SAN text that reads names a legal move of the piece it starts with, to the square it names.
void check_accepted_san(const Position& pos, std::string_view san, Move m) {
    FUZZ_CHECK(pos.legal_moves().contains(m));
    const std::string_view body = text::trim(san);
    if (m.kind() == MoveKind::Castling) {
        FUZZ_CHECK(body.starts_with("O-O") || body.starts_with("0-0"));
        return;
    }
    FUZZ_CHECK(san.find(chess::square_name(m.to())) != std::string_view::npos);
    const PieceType piece = chess::type_of(pos.piece_at(m.from()));
    const auto letter = std::string_view("PNBRQK").find(body.front());
    FUZZ_CHECK(letter == std::string_view::npos ? piece == PieceType::Pawn : int(piece) == int(letter));
}

void check_accepted_uci(const Position& pos, std::string_view uci, Move m) {
    FUZZ_CHECK(pos.legal_moves().contains(m));
    std::string lower(uci);
    if (lower.size() == 5) lower.back() = text::to_lower(lower.back());
    FUZZ_CHECK(chess::to_uci(m) == lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [fen, rest] = fuzz::first_line(fuzz::as_text(data, size));
    const auto read = Position::from_fen(fen);
    Position pos = read ? *read.position : Position::startpos();
    check_legal_moves(pos);
    std::size_t plies = 0;
    for (std::string_view token : text::split_whitespace(rest)) {
        std::optional<Move> played;
        if (const auto san = chess::parse_san(pos, token)) {
            check_accepted_san(pos, token, *san);
            played = san;
        }
        if (const auto uci = chess::parse_uci(pos, token)) {
            check_accepted_uci(pos, token, *uci);
            played = uci;
        }
        if (!played) continue;
        pos.make_move(*played);
        check_legal_moves(pos);
        if (++plies == kMostPlies) break;
    }
    return 0;
}
