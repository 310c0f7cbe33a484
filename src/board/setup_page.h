#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "chess/position.h"
#include "chess/types.h"
#include "runtime/host.h"
#include "settings/enums.h"

namespace velmora {

struct EditorPiece {
    chess::PieceType kind = chess::PieceType::Pawn;
    chess::Color color = chess::Color::White;

    bool operator==(const EditorPiece&) const = default;
};

// The palette value of `BoardEditor::selected_color` that stands for the eraser.
inline constexpr std::uint8_t kEraser = 2;

// State of the position setup page; it lives for the whole run.
struct BoardEditor {
    std::map<int, EditorPiece> pieces;  // square (a1 = 0) -> piece
    chess::Color side_to_move = chess::Color::White;
    chess::PieceType selected_kind = chess::PieceType::Pawn;
    std::uint8_t selected_color = 0;  // 0 White, 1 Black, kEraser
    bool flipped = false;
    OpeningFamily system = OpeningFamily::Any;
    std::string variation_name = "Any";
    std::string notation;                 // numbered moves of the opening line last loaded
    std::string apply_error;              // why the FEN reader refused the last Apply; cleared by any edit
    std::vector<std::string> square_ids;  // identifiers of the editor's own square containers
    std::unordered_map<std::string, int> square_by_id;

    bool operator==(const BoardEditor&) const = default;
};

// Empties the board and the notation and sets up the standard start position, White to move.
inline void board_editor_reset(BoardEditor& editor) {
    editor.pieces.clear();
    editor.side_to_move = chess::Color::White;
    editor.notation.clear();
    const chess::Position start = chess::Position::startpos();
    for (int square = 0; square < 64; ++square) {
        const chess::Piece piece = start.piece_at(chess::square_at(square));
        if (piece != chess::Piece::None)
            editor.pieces[square] = {chess::type_of(piece), chess::color_of(piece)};
    }
}

namespace setup_msg {

struct PaletteSelected {
    chess::PieceType kind = chess::PieceType::Pawn;
    std::uint8_t color = 0;  // kEraser selects the eraser
    bool operator==(const PaletteSelected&) const = default;
};
struct EditorSquareClicked {
    int square = 0;
    bool operator==(const EditorSquareClicked&) const = default;
};
struct ToggleOption {
    bool operator==(const ToggleOption&) const = default;
};
struct ClearBoard {
    bool operator==(const ClearBoard&) const = default;
};
struct ResetBoard {
    bool operator==(const ResetBoard&) const = default;
};
struct Apply {
    bool operator==(const Apply&) const = default;
};
struct Cancel {
    bool operator==(const Cancel&) const = default;
};
struct SideToMoveSelected {
    chess::Color color = chess::Color::White;
    bool operator==(const SideToMoveSelected&) const = default;
};
struct PalettePieceDropped {
    EditorPiece piece;
    float x = 0.0f, y = 0.0f;  // drop point
    runtime::Rect rect;        // the dragged piece
    bool operator==(const PalettePieceDropped&) const = default;
};
struct PaletteDropZones {
    EditorPiece piece;
    std::vector<runtime::DropZone> zones;
    bool operator==(const PaletteDropZones&) const = default;
};
struct BoardPieceDropped {
    int square = 0;
    EditorPiece piece;
    float x = 0.0f, y = 0.0f;
    runtime::Rect rect;
    bool operator==(const BoardPieceDropped&) const = default;
};
struct BoardDropZones {
    int square = 0;
    EditorPiece piece;
    std::vector<runtime::DropZone> zones;
    bool operator==(const BoardDropZones&) const = default;
};
struct SystemSelected {
    OpeningFamily system = OpeningFamily::Any;
    bool operator==(const SystemSelected&) const = default;
};
struct VariationSelected {
    std::string name;
    bool operator==(const VariationSelected&) const = default;
};
struct LoadOpeningLine {
    bool operator==(const LoadOpeningLine&) const = default;
};

}  // namespace setup_msg

using SetupPageMessage =
    std::variant<setup_msg::PaletteSelected, setup_msg::EditorSquareClicked, setup_msg::ToggleOption,
                 setup_msg::ClearBoard, setup_msg::ResetBoard, setup_msg::Apply, setup_msg::Cancel,
                 setup_msg::SideToMoveSelected, setup_msg::PalettePieceDropped, setup_msg::PaletteDropZones,
                 setup_msg::BoardPieceDropped, setup_msg::BoardDropZones, setup_msg::SystemSelected,
                 setup_msg::VariationSelected, setup_msg::LoadOpeningLine>;

}  // namespace velmora
