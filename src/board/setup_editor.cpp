/*
 * Backs the position-setup page. The editor holds a square-to-piece map, the side to move, the
 * palette selection and an opening choice, and setup_page_update changes them one message at a
 * time. open_setup copies the current position into the editor. Clicks and drags change the map
 * and clear the loaded notation, while LoadOpeningLine plays a named or default line from the
 * start. Apply turns the map into a FEN, and only a FEN that parses replaces the game, with the
 * notation loaded as a pasted PGN.
 */
#include "board/setup_editor.h"

#include <array>
#include <functional>
#include <variant>

#include <fmt/format.h>

#include "app/app.h"
#include "app/message.h"
#include "board/history.h"
#include "board/vs_pgn_controller.h"
#include "chess/san.h"
#include "openings/opening_controller.h"
#include "openings/opening_names.h"
#include "runtime/match.h"
#include "settings/themes.h"
#include "text/text.h"

namespace velmora {

namespace {

using chess::Color;
using chess::PieceType;

// A variation's name and its SAN moves, separated by spaces.
struct NamedLine {
    std::string_view name;
    std::string_view moves;
};

// Family default lines, by OpeningFamily value; Any and QueensIndianDefense have none.
constexpr std::array<std::string_view, 57> kFamilyLines = {
    "",
    "e4 c5",
    "e4 e6",
    "d4",
    "e4 e5 Nf3 Nc6 Bc4",
    "e4 c6",
    "e4 d5",
    "d4 d5 c4 e6",
    "c4",
    "e4 e5 Nf3 Nc6 Bb5",
    "d4 Nf6",
    "e4 e5 Nf3 Nc6 d4",
    "e4 e5 Nf3 Nf6",
    "e4 e5 Nf3 d6",
    "e4 g6",
    "e4 e5 Nf3 Nc6 Nc3 Nf6",
    "e4 e5 f4 exf4",
    "Nf3",
    "e4 e5 Bc4",
    "d4 d5 c4 c6",
    "e4 d6 d4 Nf6 Nc3 g6",
    "e4",
    "e4 e5 Nc3",
    "d4 d5 c4 dxc4",
    "d4 Nf6 c4 g6 Nc3 Bg7",
    "d4 Nf6 c4 c5",
    "e4 Nc6",
    "e4 Nf6",
    "b3",
    "d4 e6",
    "e4 e5 f4 Bc5",
    "e4 b6",
    "f4",
    "d4 f5",
    "d4 Nf6 c4 e6 Nc3 Bb4",
    "e3",
    "d4 d5 c4 c6 Nf3 Nf6 Nc3 e6",
    "e4 e5 d4 exd4",
    "g3",
    "e4 e5 Nf3 Nc6 Nc3",
    "e4 e5 Nf3 Nc6 c3",
    "d4 e5",
    "d4 Nf6 c4 g6 Nc3 d5",
    "d4 d5 e4",
    "e4 e5 Nf3 d5",
    "b4",
    "e4 e5 d4 exd4 c3",
    "Nf3 d5 g3",
    "d4 Nf6 Bg5",
    "d4 e6 c4 b6",
    "g4",
    "d4 d5 Nc3 Nf6 Bf4",
    "d4 d5 c4 e6 Nc3 c5",
    "d4 Nf6 c4 e6 g3",
    "Nf3 d5 c4",
    "",
    "d4 Nf6 Bf4",
};

// The variations of one family. A family with no row in the table gets an empty list from
// setup_variations.
struct FamilyVariations {
    OpeningFamily family;
    std::vector<NamedLine> lines;
};

// The table is built on the first call and kept for the rest of the run. Its order is the order
// that setup_variations and all_setup_lines report.
const std::vector<FamilyVariations>& variation_table() {
    using F = OpeningFamily;
    static const std::vector<FamilyVariations> table = {
        {F::Sicilian,
         {{"Dragon", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 g6"},
          {"Najdorf", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6"},
          {"AcceleratedDragon", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 g6"},
          {"Alapin", "e4 c5 c3"},
          {"Closed", "e4 c5 Nc3"},
          {"Sveshnikov", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 Nf6 Nc3 e5 Ndb5 d6 Bg5 a6"},
          {"Taimanov", "e4 c5 Nf3 e6 d4 cxd4 Nxd4 Nc6"},
          {"Kan", "e4 c5 Nf3 e6 d4 cxd4 Nxd4 a6"},
          {"Scheveningen", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 e6"},
          {"GrandPrixAttack", "e4 c5 Nc3 Nc6 f4"},
          {"SmithMorraGambit", "e4 c5 d4 cxd4 c3"},
          {"Moscow", "e4 c5 Nf3 d6 Bb5+"},
          {"Rossolimo", "e4 c5 Nf3 Nc6 Bb5"},
          {"OKelly", "e4 c5 Nf3 a6"},
          {"Kalashnikov", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 e5"},
          {"Pelikan", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 Nf6 Nc3 e5"}}},
        {F::French,
         {{"Advance", "e4 e6 d4 d5 e5"},
          {"Winawer", "e4 e6 d4 d5 Nc3 Bb4"},
          {"Tarrasch", "e4 e6 d4 d5 Nd2"},
          {"Exchange", "e4 e6 d4 d5 exd5 exd5"},
          {"Rubinstein", "e4 e6 d4 d5 Nc3 dxe4 Nxe4"},
          {"MacCutcheon", "e4 e6 d4 d5 Nc3 Nf6 Bg5 Bb4"},
          {"ClassicalFrench", "e4 e6 d4 d5 Nc3 Nf6"},
          {"SteinitzFrench", "e4 e6 d4 d5 Nc3 Nf6 e5"}}},
        {F::QueensPawnGame,
         {{"Colle", "d4 d5 Nf3 Nf6 e3"},
          {"London", "d4 d5 Nf3 Nf6 Bf4"},
          {"Stonewall", "d4 d5 e3 Nf6 Bd3 c5 c3 Nc6 f4"},
          {"TorreAttack", "d4 d5 Nf3 Nf6 Bg5"},
          {"Trompowsky", "d4 Nf6 Bg5"}}},
        {F::ItalianGame,
         {{"GiuocoPiano", "e4 e5 Nf3 Nc6 Bc4 Bc5"},
          {"GiuocoPianissimo", "e4 e5 Nf3 Nc6 Bc4 Bc5 d3"},
          {"EvansGambit", "e4 e5 Nf3 Nc6 Bc4 Bc5 b4"},
          {"TwoKnights", "e4 e5 Nf3 Nc6 Bc4 Nf6"},
          {"FriedLiver", "e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5 Nxd5 Nxf7"},
          {"Traxler", "e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 Bc5"},
          {"MaxLange", "e4 e5 Nf3 Nc6 Bc4 Bc5 d4 exd4 O-O Nf6 e5 d5 exf6 dxc4 Re1+ Be6"}}},
        {F::CaroKann,
         {{"CaroKannAdvance", "e4 c6 d4 d5 e5"},
          {"CaroKannExchange", "e4 c6 d4 d5 exd5 cxd5"},
          {"PanovBotvinnik", "e4 c6 d4 d5 exd5 cxd5 c4"},
          {"Classical", "e4 c6 d4 d5 Nc3 dxe4 Nxe4 Bf5"},
          {"Fantasy", "e4 c6 d4 d5 f3"},
          {"TwoKnightsCaro", "e4 c6 Nc3 d5 Nf3"},
          {"Karpov", "e4 c6 d4 d5 Nc3 dxe4 Nxe4 Nd7"},
          {"Korchnoi", "e4 c6 d4 d5 Nc3 dxe4 Nxe4 Nf6 Nxf6+ exf6"}}},
        {F::Scandinavian,
         {{"ScandiMain", "e4 d5 exd5 Qxd5"},
          {"ScandiNf6", "e4 d5 exd5 Nf6"},
          {"Portuguese", "e4 d5 exd5 Nf6 d4 Bg4"},
          {"Icelandic", "e4 d5 exd5 Nf6 c4 e6"}}},
        {F::QueensGambitDeclined,
         {{"QGDExchange", "d4 d5 c4 e6 Nc3 Nf6 cxd5 exd5"},
          {"LaskerDefense", "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 h6 Bh4 Ne4"},
          {"Tartakower", "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 h6 Bh4 b6"},
          {"AlbinCounterGambit", "d4 d5 c4 e5"},
          {"ChigorinDefense", "d4 d5 c4 Nc6"},
          {"CambridgeSprings", "d4 d5 c4 e6 Nc3 Nf6 Bg5 Nbd7 e3 c6 Nf3 Qa5"},
          {"OrthodoxQGD", "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 Nbd7"},
          {"Ragozin", "d4 d5 c4 e6 Nc3 Nf6 Nf3 Bb4"}}},
        {F::English,
         {{"Symmetrical", "c4 c5"},
          {"ReversedSicilian", "c4 e5"},
          {"Bremen", "c4 e5 Nc3 Nf6 g3"},
          {"FourKnightsEnglish", "c4 e5 Nc3 Nf6 Nf3 Nc6"},
          {"Hedgehog", "c4 c5 Nf3 Nf6 g3 b6 Bg2 Bb7 O-O e6 Nc3 Be7 d4 cxd4 Qxd4 d6"}}},
        {F::RuyLopez,
         {{"Berlin", "e4 e5 Nf3 Nc6 Bb5 Nf6"},
          {"Marshall", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 O-O c3 d5"},
          {"MorphyDefense", "e4 e5 Nf3 Nc6 Bb5 a6"},
          {"ExchangeRuyLopez", "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6"},
          {"Chigorin", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Na5"},
          {"Breyer", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8"},
          {"Zaitsev", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Bb7"},
          {"Steinitz", "e4 e5 Nf3 Nc6 Bb5 d6"},
          {"DeferredSteinitz", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 d6"},
          {"Schliemann", "e4 e5 Nf3 Nc6 Bb5 f5"},
          {"Archangelsk", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O b5 Bb3 Bb7"},
          {"Cozio", "e4 e5 Nf3 Nc6 Bb5 Nge7"},
          {"BirdsDefense", "e4 e5 Nf3 Nc6 Bb5 Nd4"}}},
        {F::ScotchGame,
         {{"ScotchClassical", "e4 e5 Nf3 Nc6 d4 exd4 Nxd4 Bc5"},
          {"Mieses", "e4 e5 Nf3 Nc6 d4 exd4 Nxd4 Nf6 Nxc6 bxc6 e5"},
          {"ScotchSteinitz", "e4 e5 Nf3 Nc6 d4 exd4 Nxd4 Qh4"}}},
        {F::PhilidorDefense,
         {{"PhilidorExchange", "e4 e5 Nf3 d6 d4 exd4 Nxd4"}, {"PhilidorHanham", "e4 e5 Nf3 d6 d4 Nd7"}}},
        {F::KingsGambitAccepted,
         {{"Kieseritzky", "e4 e5 f4 exf4 Nf3 g5 h4 g4 Ne5"},
          {"Muzio", "e4 e5 f4 exf4 Nf3 g5 Bc4 g4 O-O"},
          {"Falkbeer", "e4 e5 f4 d5"}}},
        {F::SlavDefense,
         {{"SlavExchange", "d4 d5 c4 c6 cxd5 cxd5"},
          {"Meran", "d4 d5 c4 c6 Nc3 Nf6 Nf3 e6 e3 Nbd7 Bd3 dxc4 Bxc4 b5"},
          {"AntiMeran", "d4 d5 c4 c6 Nc3 Nf6 Nf3 e6 Bg5"},
          {"BotvinnikSlav", "d4 d5 c4 c6 Nc3 Nf6 Nf3 e6 Bg5 dxc4 e4 b5"},
          {"Chebanenko", "d4 d5 c4 c6 Nc3 Nf6 Nf3 a6"},
          {"Noteboom", "d4 d5 c4 c6 Nc3 e6 Nf3 dxc4 a4 Bb4"}}},
        {F::PircDefense,
         {{"PircAustrian", "e4 d6 d4 Nf6 Nc3 g6 f4"},
          {"PircClassical", "e4 d6 d4 Nf6 Nc3 g6 Nf3"},
          {"Pirc150", "e4 d6 d4 Nf6 Nc3 g6 Be3"}}},
        {F::ViennaGame,
         {{"ViennaGambit", "e4 e5 Nc3 Nf6 f4"},
          {"FrankensteinDracula",
           "e4 e5 Nc3 Nf6 Bc4 Nxe4 Qh5 Nd6 Bb3 Nc6 Nb5 g6 Qf3 f5 Qd5 Qe7 Nxc7+ Kd8 Nxa8"}}},
        {F::KingsIndianDefense,
         {{"MarDelPlata", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5 O-O Nc6"},
          {"Samisch", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 f3"},
          {"Fianchetto", "d4 Nf6 c4 g6 Nf3 Bg7 g3"},
          {"FourPawnsAttack", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 f4"},
          {"Averbakh", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Be2 O-O Bg5"},
          {"Makogonov", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 h3"}}},
        {F::Benoni,
         {{"ModernBenoni", "d4 Nf6 c4 c5 d5 e6 Nc3 exd5 cxd5 d6"},
          {"CzechBenoni", "d4 Nf6 c4 c5 d5 e5"},
          {"BenkoGambit", "d4 Nf6 c4 c5 d5 b5"},
          {"BenkoAccepted", "d4 Nf6 c4 c5 d5 b5 cxb5 a6 bxa6"}}},
        {F::AlekhineDefense,
         {{"AlekhineModern", "e4 Nf6 e5 Nd5 d4 d6 Nf3"},
          {"AlekhineExchange", "e4 Nf6 e5 Nd5 d4 d6 c4 Nb6 exd6"},
          {"AlekhineFourPawns", "e4 Nf6 e5 Nd5 d4 d6 c4 Nb6 f4"}}},
        {F::Dutch,
         {{"DutchLeningrad", "d4 f5 g3 Nf6 Bg2 g6"},
          {"DutchStonewall", "d4 f5 c4 Nf6 g3 e6 Bg2 d5"},
          {"DutchClassical", "d4 f5 c4 Nf6 g3 e6 Bg2 Be7"}}},
        {F::NimzoIndianDefense,
         {{"ClassicalNimzo", "d4 Nf6 c4 e6 Nc3 Bb4 Qc2"},
          {"SamischNimzo", "d4 Nf6 c4 e6 Nc3 Bb4 a3 Bxc3+ bxc3"},
          {"RubinsteinNimzo", "d4 Nf6 c4 e6 Nc3 Bb4 e3"},
          {"LeningradNimzo", "d4 Nf6 c4 e6 Nc3 Bb4 Bg5"},
          {"Hubner", "d4 Nf6 c4 e6 Nc3 Bb4 e3 c5 Bd3 Nc6 Nf3 Bxc3+ bxc3"}}},
        {F::GrunfeldDefense,
         {{"ExchangeGrunfeld", "d4 Nf6 c4 g6 Nc3 d5 cxd5 Nxd5 e4 Nxc3 bxc3"},
          {"RussianGrunfeld", "d4 Nf6 c4 g6 Nc3 d5 Nf3 Bg7 Qb3 dxc4 Qxc4"},
          {"TaimanovGrunfeld", "d4 Nf6 c4 g6 Nc3 d5 Bg5"}}},
    };
    return table;
}

// Recognised by name, offered by no list.
constexpr NamedLine kUnlistedLines[] = {{"KGDeclined", "e4 e5 f4 Bc5"}};

// Families are searched in table order, then kUnlistedLines. The first exact, case-sensitive match
// wins, so a name repeated in a later family is never reached.
std::optional<std::string_view> named_line(std::string_view name) {
    for (const auto& family : variation_table())
        for (const auto& line : family.lines)
            if (line.name == name) return line.moves;
    for (const auto& line : kUnlistedLines)
        if (line.name == name) return line.moves;
    return std::nullopt;
}

// The kind's integer value modulo 6 picks the letter, so every value lands inside the table. White
// letters are uppercased by shifting the ASCII letter, e.g. 'q' becomes 'Q'.
char piece_letter(const EditorPiece& piece) {
    static constexpr std::array<char, 6> kLetters = {'p', 'n', 'b', 'r', 'q', 'k'};
    const char letter = kLetters[static_cast<std::size_t>(piece.kind) % kLetters.size()];
    return piece.color == Color::White ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// True only when the square holds exactly that kind and colour.
bool holds(const BoardEditor& editor, int square, PieceType kind, Color color) {
    const auto it = editor.pieces.find(square);
    return it != editor.pieces.end() && it->second == EditorPiece{kind, color};
}

// Square numbers use rank * 8 + file with a1 = 0, e.g. e1 = 4 and h8 = 63.
constexpr int kA1 = 0, kE1 = 4, kH1 = 7, kA8 = 56, kE8 = 60, kH8 = 63;

// Apply: the editor's position becomes the game; a refused FEN keeps the page open with its reason.
Task apply_setup(App& app) {
    BoardEditor& editor = app.board_editor;
    const std::string fen = editor_fen(editor);
    // from_fen is the only check before Apply. What it refuses keeps the page open; what it
    // accepts becomes the new game.
    const auto read = chess::Position::from_fen(fen);
    if (!read) {
        // read.error stays on the page until the next message that is not Apply clears it.
        editor.apply_error = read.error;
        return Task::none();
    }
    editor.apply_error.clear();
    start_new_game(app, *read.position);
    if (!editor.notation.empty()) {
        // The opening line becomes the loaded game and the reference list; it was set up here, not
        // read from a PGN of its own.
        app.pasted_pgn_text = editor.notation;
        // pasted_pgn_text is set before load_pasted_pgn, which reads it. Resetting pgn_tags
        // afterwards means the loaded line carries no tags.
        load_pasted_pgn(app);
        app.game.pgn_tags.reset();
    }
    // The trainer book and the last-move and opening display are refreshed only after the new game
    // is in place.
    refresh_trainer_book(app);
    refresh_last_move_and_opening(app);
    app.setup_open = false;
    // The returned task looks up the opening name of the new game.
    return opening_name_for_game(app);
}

// Asks the runtime which drop zones lie under (x, y); the answer closure turns them into the
// follow-up message.
Task find_zones(float x, float y, std::function<Message(std::vector<runtime::DropZone>)> answer) {
    return runtime::find_drop_zones<Message>(x, y, std::move(answer));
}

// Only the first zone is used. No zone, or a widget id that is not one of this editor's squares,
// gives no square.
std::optional<int> editor_square(const BoardEditor& editor, const std::vector<runtime::DropZone>& zones) {
    if (zones.empty()) return std::nullopt;
    const auto it = editor.square_by_id.find(zones.front().widget_id);
    if (it == editor.square_by_id.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Ranks run from 8 down to 1 and files from a to h, with runs of empty squares written as a digit,
// e.g. a lone white king on the e-file gives "4K3". A castling right is granted whenever the king
// and that rook stand on their home squares. En passant is always "-", and the counters are 0 and
// 1.
std::string editor_fen(const BoardEditor& editor) {
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const auto it = editor.pieces.find(rank * 8 + file);
            if (it == editor.pieces.end()) {
                ++empty;
                continue;
            }
            // The run of empty squares before a piece is written out before the piece's letter.
            if (empty > 0) placement += static_cast<char>('0' + empty);
            empty = 0;
            placement += piece_letter(it->second);
        }
        // Trailing empty squares are written at the end of each rank, so a fully empty rank gives
        // "8".
        if (empty > 0) placement += static_cast<char>('0' + empty);
        if (rank > 0) placement += '/';
    }
    std::string castling;
    const bool white_king = holds(editor, kE1, PieceType::King, Color::White);
    const bool black_king = holds(editor, kE8, PieceType::King, Color::Black);
    // Example: a white king on e1 with rooks on h1 and a1 gives "KQ"; with only the a1 rook it
    // gives "Q".
    if (white_king && holds(editor, kH1, PieceType::Rook, Color::White)) castling += 'K';
    if (white_king && holds(editor, kA1, PieceType::Rook, Color::White)) castling += 'Q';
    if (black_king && holds(editor, kH8, PieceType::Rook, Color::Black)) castling += 'k';
    if (black_king && holds(editor, kA8, PieceType::Rook, Color::Black)) castling += 'q';
    // With no castling rights at all, the field becomes "-".
    if (castling.empty()) castling.push_back('-');
    return fmt::format("{} {} {} - 0 1", placement, editor.side_to_move == Color::White ? "w" : "b",
                       castling);
}

// The pieces are cleared first, so an unreadable FEN leaves an empty board while side_to_move
// keeps its old value.
void board_editor_load_fen(BoardEditor& editor, std::string_view fen) {
    editor.pieces.clear();
    const auto read = chess::Position::from_fen(fen);
    if (!read) return;
    editor.side_to_move = read.position->side_to_move();
    // Editor squares 0..63 are mapped to the chess library's squares through square_at.
    for (int square = 0; square < 64; ++square) {
        const chess::Piece piece = read.position->piece_at(chess::square_at(square));
        if (piece != chess::Piece::None)
            editor.pieces[square] = {chess::type_of(piece), chess::color_of(piece)};
    }
}

// All variation names of one family, in table order; the list is empty for a family without
// variations.
std::vector<std::string_view> setup_variations(OpeningFamily family) {
    std::vector<std::string_view> names;
    for (const auto& f : variation_table())
        if (f.family == family)
            for (const auto& line : f.lines) names.push_back(line.name);
    return names;
}

// A named variation is used unless the name is "Any" or unknown. Otherwise the family's default
// line is taken by its enum value, which is empty past the end of kFamilyLines or where that entry
// is empty.
std::string_view setup_line(OpeningFamily system, std::string_view variation_name) {
    if (variation_name != "Any")
        if (const auto line = named_line(variation_name)) return *line;
    const auto i = static_cast<std::size_t>(system);
    return i < kFamilyLines.size() ? kFamilyLines[i] : std::string_view();
}

// Lists every non-empty family default under its family label, then every variation, then the
// unlisted lines. The same moves can appear under several names.
std::vector<std::pair<std::string, std::string_view>> all_setup_lines() {
    std::vector<std::pair<std::string, std::string_view>> lines;
    for (std::size_t i = 0; i < kFamilyLines.size(); ++i)
        if (!kFamilyLines[i].empty())
            lines.emplace_back(std::string(opening_family_label(static_cast<OpeningFamily>(i))),
                               kFamilyLines[i]);
    for (const auto& f : variation_table())
        for (const auto& line : f.lines) lines.emplace_back(std::string(line.name), line.moves);
    for (const auto& line : kUnlistedLines) lines.emplace_back(std::string(line.name), line.moves);
    return lines;
}

// Example: "e4 c5 Nf3" gives "1. e4 c5 2. Nf3", with the trailing space trimmed. The numbering
// assumes White moves first.
std::string numbered_moves(std::string_view line) {
    std::string out;
    const auto moves = text::split_whitespace(line);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i % 2 == 0) {
            out += fmt::format("{}. {} ", i / 2 + 1, moves[i]);
        } else {
            out += fmt::format("{} ", moves[i]);
        }
    }
    return std::string(text::trim(out));
}

// The line is played from the standard start. A move that does not parse goes into skipped, and
// the next moves are tried on the unchanged position, so they may fail as well.
PlayedLine play_setup_line(std::string_view line) {
    PlayedLine played{chess::Position::startpos(), {}};
    for (std::string_view san : text::split_whitespace(line)) {
        if (const auto move = chess::parse_san(played.position, san)) {
            played.position.make_move(*move);
        } else {
            played.skipped.emplace_back(san);
        }
    }
    return played;
}

// Uses the last position in the history, or the board when the history is empty.
void open_setup(App& app) {
    const chess::Position& current =
        app.game.position_history.empty() ? app.game.board : app.game.position_history.back();
    board_editor_load_fen(app.board_editor, current.to_fen());
    app.board_editor.apply_error.clear();
    app.setup_open = true;
}

Task setup_page_update(App& app, SetupPageMessage message) {
    BoardEditor& editor = app.board_editor;
    namespace sm = setup_msg;
    // Any message other than Apply clears apply_error, so the reason for a refused FEN shows only
    // until the next action.
    if (!std::holds_alternative<sm::Apply>(message)) editor.apply_error.clear();
    // Used for changes to the pieces. It clears the notation, which no longer describes the board,
    // so Apply will not load it.
    const auto edited = [&editor] {
        editor.notation.clear();
        return Task::none();
    };
    return runtime::match(
        std::move(message),
        [&](sm::PaletteSelected m) {
            editor.selected_kind = m.kind;
            editor.selected_color = m.color;
            return Task::none();
        },
        [&](sm::EditorSquareClicked m) {
            // Squares outside 0..63 are ignored.
            if (m.square < 0 || m.square > 63) return Task::none();
            // With the eraser selected, a click removes the piece; otherwise the palette piece
            // replaces whatever stands there.
            if (editor.selected_color == kEraser) {
                editor.pieces.erase(m.square);
            } else {
                editor.pieces[m.square] = {editor.selected_kind, static_cast<Color>(editor.selected_color)};
            }
            return edited();
        },
        [&](sm::ToggleOption) {
            // Toggling only flips the editor's view; the pieces and the notation stay as they are.
            editor.flipped = !editor.flipped;
            return Task::none();
        },
        [&](sm::ClearBoard) {
            editor.pieces.clear();
            return edited();
        },
        [&](sm::ResetBoard) {
            board_editor_reset(editor);
            return Task::none();
        },
        [&](sm::Apply) { return apply_setup(app); },
        [&](sm::Cancel) {
            app.setup_open = false;
            return Task::none();
        },
        [&](sm::SideToMoveSelected m) {
            // Changing the side to move keeps the notation.
            editor.side_to_move = m.color;
            return Task::none();
        },
        [](sm::BoardPieceDropped m) {
            // The drop position arrives as coordinates, so the target square comes from a zone
            // query. The query is answered with BoardDropZones, which carries the source square
            // and the piece.
            return find_zones(m.x, m.y, [square = m.square, piece = m.piece](auto zones) -> Message {
                return msg::SetupPage{sm::BoardDropZones{square, piece, std::move(zones)}};
            });
        },
        [&](sm::BoardDropZones m) {
            // The piece leaves its source square even when the drop hits no square, so dragging it
            // off the board removes it. If the source square is already empty, nothing moves.
            const auto target = editor_square(editor, m.zones);
            const auto source = editor.pieces.find(m.square);
            if (source != editor.pieces.end()) {
                const EditorPiece piece = source->second;
                editor.pieces.erase(source);
                if (target) editor.pieces[*target] = piece;
            }
            return edited();
        },
        [](sm::PalettePieceDropped m) {
            return find_zones(m.x, m.y, [piece = m.piece](auto zones) -> Message {
                return msg::SetupPage{sm::PaletteDropZones{piece, std::move(zones)}};
            });
        },
        [&](sm::PaletteDropZones m) {
            // A palette drop also makes that piece the palette selection, even when it missed the
            // board.
            if (const auto target = editor_square(editor, m.zones)) editor.pieces[*target] = m.piece;
            editor.selected_kind = m.piece.kind;
            editor.selected_color = static_cast<std::uint8_t>(m.piece.color);
            return edited();
        },
        [&](sm::SystemSelected m) {
            editor.system = m.system;
            // The variation goes back to "Any", so LoadOpeningLine uses the family default until a
            // variation is chosen.
            editor.variation_name = "Any";
            return edited();
        },
        [&](sm::VariationSelected m) {
            // Choosing a variation alone changes neither the board nor the notation;
            // LoadOpeningLine applies it.
            editor.variation_name = std::move(m.name);
            return Task::none();
        },
        [&](sm::LoadOpeningLine) {
            // The notation and the pieces come from the same line. Moves that play_setup_line
            // skipped still appear in the notation text, and the side to move follows the played
            // position.
            const std::string_view line = setup_line(editor.system, editor.variation_name);
            editor.notation = numbered_moves(line);
            board_editor_load_fen(editor, play_setup_line(line).position.to_fen());
            return Task::none();
        });
}

}  // namespace velmora
