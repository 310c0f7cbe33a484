#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "board/overlay.h"
#include "chess/position.h"
#include "chess/types.h"
#include "ui/element.h"

namespace velmora {

// The board canvas's widget id: the screenshot finds the board by it.
inline constexpr std::string_view kBoardCanvasId = "board-canvas";

// The family the glyph font (font/Alpha.ttf) registers under once loaded.
inline constexpr std::string_view kGlyphFontFamily = "Chess";

// The side panel beside the board column: its width, the gap between them, and the room left of the
// column.
inline constexpr float kPanelWidth = 500;
inline constexpr float kPanelSpacing = 10;
inline constexpr float kColumnPadding = 10;

// The board column (player bars, evaluation bar, board, file letters, feedback line, mode buttons) for
// a window area of `width` x `height` pixels, the side panel's room left out when it is on.
ui::Element<Message> board_view(const App& app, float width, float height);

// The engine's evaluation, best move and lines for the side panel; nothing while it has no evaluation
// of the position shown.
std::optional<ui::Element<Message>> engine_analysis(const App& app);

// The side of a square in pixels for the offered space; never below 25.
float board_square_size(const App& app, float width, float height);

// Shown from Black's side: exactly one of "the puzzle is Black's" and the flip setting holds.
bool board_flipped(const App& app);

// The puzzle's position in Puzzle mode, the game's otherwise.
const chess::Position& shown_position(const App& app);

// Index into `App::piece_images` (wP wR wN wB wQ wK bP bR bN bB bQ bK).
int piece_image_index(chess::PieceType kind, chess::Color color);
// The same rule, for the setup page's palette.
int piece_image_slot(chess::PieceType kind, chess::Color color);

// Captured pieces are listed queens first, pawns last.
bool piece_order_less(chess::PieceType a, chess::PieceType b);

// The glyph-font text of a square: the piece's letter, lower case on light squares; " " for an empty
// light square and "+" for an empty dark one.
std::string piece_glyph(chess::Piece piece, bool light_square);

// Pieces of one colour missing from their start count, queens first; a promoted extra piece hides
// nothing.
std::vector<chess::PieceType> captured_pieces(const chess::Position& pos, chess::Color owner);
// Sum of piece values on the board (queen 9, rook 5, bishop 3, knight 3, pawn 1).
int material(const chess::Position& pos, chess::Color side);

// Destinations of the selected piece: empty squares and captures (en passant included).
struct SelectionMoves {
    std::vector<int> dots, rings;
};
SelectionMoves selection_moves(const chess::Position& pos, int from);

// Pointer input on the board.
Task on_square_clicked(App& app, int square);
Task on_piece_dropped(App& app, const msg::PieceDropped& drop);
Task on_drop_zones_found(App& app, const msg::DropZonesFound& found);

}  // namespace velmora
