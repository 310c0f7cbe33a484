/*
 * Builds the position setup page from a BoardEditor: an opening explorer column, the editor board
 * and the palette, turn and board controls, set side by side in a scrollable white container. The
 * view holds no editor state of its own; every widget sends its change as a setup_msg, wrapped
 * into a Message by page. The board and each palette entry are canvases sharing DragState: a press
 * records the point, moving far enough turns it into a drag, and the release chooses between a
 * click message and a drop message carrying the window point and a rectangle centred on it. Under
 * the board canvas lies a grid of empty cells whose identifiers come from editor.square_ids, so a
 * drop-zone query can match the drop point to a square.
 */
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/message.h"
#include "app/widgets.h"
#include "board/board_view.h"
#include "board/setup_editor.h"
#include "settings/themes.h"
#include "ui/ui.h"

namespace velmora {

namespace {

using chess::Color;
using chess::PieceType;
using ui::CanvasEvent;
using ui::Frame;
using ui::Point;
using ui::rgb;
namespace sm = setup_msg;

// Sized so that the explorer, the board and the controls fit side by side in the smallest window.
constexpr float kSquare = 43;
// Centred in a 43 square, a 40 piece leaves an inset of (43 - 40) / 2 = 1.5 on each side.
constexpr float kPieceSize = 40;
constexpr float kPaletteCell = 46;
// Inside a 46 cell, a 36 image leaves an inset of (46 - 36) / 2 = 5.
constexpr float kPaletteImage = 36;
// Measured as straight-line distance from the press point: a move of (3, 3) is about 4.24 and
// starts a drag, while (2, 2) is about 2.83 and still ends as a click.
constexpr float kSetupDragThreshold = 4;

constexpr ui::Color kLightSquare = rgb(0.82f, 0.93f, 0.93f);
constexpr ui::Color kDarkSquare = rgb(0.33f, 0.58f, 0.46f);

// Left-to-right order of the palette cells, used for both the White and the Black row.
constexpr std::array<PieceType, 6> kPaletteOrder = {PieceType::King,   PieceType::Queen,  PieceType::Rook,
                                                    PieceType::Bishop, PieceType::Knight, PieceType::Pawn};

Message page(SetupPageMessage m) {
    return msg::SetupPage{std::move(m)};
}

// No image when the piece's index falls outside `images` or its path is empty; the piece then
// stays in the canvas's `pieces` but draws nothing, even while lifted.
std::optional<ui::SvgHandle> image_of(const std::vector<std::string>& images, const EditorPiece& p) {
    const auto i = static_cast<std::size_t>(piece_image_index(p.kind, p.color));
    if (i >= images.size() || images[i].empty()) return std::nullopt;
    return ui::SvgHandle::from_path(images[i]);
}

// Press, drag and release over one surface: a release without a drag is a click.
struct DragState {
    // Set by a press on this surface; a release without it sends nothing from the palette.
    bool pressed = false;
    // Latches on once the threshold is crossed and stays on until the release resets the whole
    // state.
    bool dragging = false;
    Point press_point;
    Point pointer;
};

// The pointer is tracked on every move, but a drag can only begin between a press and its release.
void follow(DragState& s, const CanvasEvent& e) {
    s.pointer = e.position;
    if (s.pressed && !s.dragging)
        s.dragging =
            std::hypot(e.position.x - s.press_point.x, e.position.y - s.press_point.y) >= kSetupDragThreshold;
}

// The editor's 64 squares and pieces; a click sends the square, dragging a piece sends its drop point.
struct EditorBoardCanvas {
    // `from` is the square under the press, empty when the press fell outside the 8x8 grid.
    struct State {
        DragState drag;
        std::optional<int> from;
    };

    bool flipped = false;
    std::array<std::optional<EditorPiece>, 64> pieces{};
    std::array<std::optional<ui::SvgHandle>, 64> images{};

    // Negative coordinates are refused before the cast, because truncation toward zero would turn
    // -0.5 into column 0. Example: point (50, 10) gives col 1, row 0, which is square 57 (b8)
    // unflipped and 0 * 8 + 6 = 6 (g1) flipped.
    std::optional<int> square_at(Point p) const {
        if (p.x < 0 || p.y < 0) return std::nullopt;
        const int col = static_cast<int>(p.x / kSquare), row = static_cast<int>(p.y / kSquare);
        if (col > 7 || row > 7) return std::nullopt;
        return flipped ? row * 8 + (7 - col) : (7 - row) * 8 + col;
    }
    // The inverse of square_at: square 57 unflipped is file 1, rank 7, so col 1, row 0, with its
    // corner at (43, 0).
    Point corner(int square) const {
        const int file = square % 8, rank = square / 8;
        const int col = flipped ? 7 - file : file, row = flipped ? rank : 7 - rank;
        return {static_cast<float>(col) * kSquare, static_cast<float>(row) * kSquare};
    }

    void draw(const State& s, Frame& f) const {
        const float inset = (kSquare - kPieceSize) / 2;
        // A square is lifted only once the drag threshold is crossed; before that the piece stays
        // drawn at home.
        const int lifted = s.drag.dragging && s.from ? *s.from : -1;
        for (int sq = 0; sq < 64; ++sq) {
            const Point c = corner(sq);
            // File plus rank odd means light, so a1 (square 0) is dark.
            const bool light = (sq % 8 + sq / 8) % 2 == 1;
            f.fill_rectangle(c, {kSquare, kSquare}, light ? kLightSquare : kDarkSquare);
            const auto& image = images[static_cast<std::size_t>(sq)];
            if (image && sq != lifted) f.draw_svg(*image, {c.x + inset, c.y + inset, kPieceSize, kPieceSize});
        }
        // Drawn after the loop so the lifted piece, centred on the pointer, sits above every
        // square.
        if (lifted >= 0) {
            const auto& image = images[static_cast<std::size_t>(lifted)];
            if (image)
                f.draw_svg(*image, {s.drag.pointer.x - kPieceSize / 2, s.drag.pointer.y - kPieceSize / 2,
                                    kPieceSize, kPieceSize});
        }
    }

    std::optional<Message> update(State& s, const CanvasEvent& e) const {
        // Only left-button events are handled, plus every move whatever the button.
        if (e.button != ui::MouseButton::Left && e.kind != CanvasEvent::Kind::Moved) return std::nullopt;
        switch (e.kind) {
            case CanvasEvent::Kind::Pressed:
                s.drag = {true, false, e.position, e.position};
                s.from = square_at(e.position);
                return std::nullopt;
            case CanvasEvent::Kind::Moved:
                follow(s.drag, e);
                return std::nullopt;
            case CanvasEvent::Kind::Released: {
                const bool dragged = s.drag.dragging;
                const std::optional<int> from = s.from;
                // The state is cleared before deciding, so the next press starts fresh even when
                // nothing is sent.
                s.drag = {};
                s.from.reset();
                if (!from) return std::nullopt;
                const auto& piece = pieces[static_cast<std::size_t>(*from)];
                // A release without a drag, or a drag begun on an empty square, counts as a click
                // on the pressed square, not the square under the release.
                if (!dragged || !piece) return page(sm::EditorSquareClicked{*from});
                // The message carries window coordinates, not canvas ones, and a rectangle of the
                // piece's size centred on the pointer.
                const Point w = e.window_position;
                return page(sm::BoardPieceDropped{
                    *from, *piece, w.x, w.y,
                    runtime::Rect{w.x - kPieceSize / 2, w.y - kPieceSize / 2, kPieceSize, kPieceSize}});
            }
            default:
                return std::nullopt;
        }
    }
};

// One palette entry: a click selects it, a drag drops it on the editor board.
struct PaletteCanvas {
    using State = DragState;

    EditorPiece piece;
    std::optional<ui::SvgHandle> image;

    void draw(const State& s, Frame& f) const {
        if (!image) return;
        const float inset = (kPaletteCell - kPaletteImage) / 2;
        // While dragging, the entry stays in its cell, drawn faded with 0.4; the palette draws
        // nothing under the pointer.
        if (!s.dragging) {
            f.draw_svg(*image, {inset, inset, kPaletteImage, kPaletteImage});
        } else {
            f.draw_svg(*image, {inset, inset, kPaletteImage, kPaletteImage}, 0.4f);
        }
    }

    std::optional<Message> update(State& s, const CanvasEvent& e) const {
        if (e.button != ui::MouseButton::Left && e.kind != CanvasEvent::Kind::Moved) return std::nullopt;
        switch (e.kind) {
            case CanvasEvent::Kind::Pressed:
                s = {true, false, e.position, e.position};
                return std::nullopt;
            case CanvasEvent::Kind::Moved:
                follow(s, e);
                return std::nullopt;
            case CanvasEvent::Kind::Released: {
                const bool was_pressed = s.pressed, dragged = s.dragging;
                s = {};
                // A release whose press began outside this cell sends nothing.
                if (!was_pressed) return std::nullopt;
                if (!dragged)
                    return page(sm::PaletteSelected{piece.kind, static_cast<std::uint8_t>(piece.color)});
                const Point w = e.window_position;
                return page(
                    sm::PalettePieceDropped{piece, w.x, w.y,
                                            runtime::Rect{w.x - kPaletteImage / 2, w.y - kPaletteImage / 2,
                                                          kPaletteImage, kPaletteImage}});
            }
            default:
                return std::nullopt;
        }
    }
};

// The style ignores the theme; colours, border width and corner radius are captured by value.
ui::ContainerStyleFn box(ui::Color background, ui::Color border, float width, float radius) {
    return [=](const ui::Theme&) {
        ui::ContainerStyle style;
        style.background = background;
        style.border = {border, width, radius};
        return style;
    };
}

// Theme and status are both ignored, so the button looks the same at rest, hovered or pressed.
ui::ButtonStyleFn filled(ui::Color background, ui::Color text, float radius) {
    return [=](const ui::Theme&, ui::Status) {
        return ui::ButtonStyle{background, text, {{}, 0, radius}, {}};
    };
}

// The squares' containers carry the identifiers the drop-zone query finds.
Element square_cells(const BoardEditor& editor) {
    auto rows = column();
    for (int r = 0; r < 8; ++r) {
        auto cells = row();
        for (int c = 0; c < 8; ++c) {
            // The same square mapping as EditorBoardCanvas::square_at, so each cell lies under the
            // canvas area of its square.
            const int sq = editor.flipped ? r * 8 + (7 - c) : (7 - r) * 8 + c;
            const auto i = static_cast<std::size_t>(sq);
            const std::string id =
                i < editor.square_ids.size() ? editor.square_ids[i] : "editor-" + std::to_string(sq);
            cells.push(space().width(kSquare).height(kSquare).id(id));
        }
        rows.push(std::move(cells));
    }
    return rows;
}

Element editor_board(const BoardEditor& editor, const std::vector<std::string>& images) {
    EditorBoardCanvas program;
    program.flipped = editor.flipped;
    for (const auto& [square, piece] : editor.pieces) {
        // Map entries outside 0..63 are skipped, since they would index past the 64-element
        // arrays.
        if (square < 0 || square > 63) continue;
        program.pieces[static_cast<std::size_t>(square)] = piece;
        program.images[static_cast<std::size_t>(square)] = image_of(images, piece);
    }
    auto ranks = column();
    // The file labels begin with a 20-wide gap, the width of the rank label column beside the
    // board.
    auto files = row().push(space().width(20));
    for (int i = 0; i < 8; ++i) {
        // Rank and file labels follow the flip, matching the square mapping.
        const int rank = editor.flipped ? i : 7 - i;
        ranks.push(
            text(std::to_string(rank + 1)).size(14).width(20).height(kSquare).align_y(ui::Align::Center));
        const int file = editor.flipped ? 7 - i : i;
        files.push(text(std::string(1, static_cast<char>('a' + file)))
                       .size(14)
                       .width(kSquare)
                       .align_x(ui::Align::Center));
    }
    // The cells lie under the canvas in the stack; both are 8 * 43 = 344 on each side, so the
    // cells' identifiers line up with the drawn squares.
    auto board = stack({square_cells(editor), canvas(std::move(program))
                                                  .width(8 * kSquare)
                                                  .height(8 * kSquare)
                                                  .interaction(ui::Interaction::Pointer)
                                                  .id("editor-canvas")})
                     .width(8 * kSquare)
                     .height(8 * kSquare);
    return container(column({row({std::move(ranks), std::move(board)}), std::move(files)}))
        .padding(15)
        .style(box(rgb(0.92f, 0.92f, 0.92f), rgb(0.7f, 0.7f, 0.7f), 2, 8));
}

Element palette_row(const BoardEditor& editor, Color color, const std::vector<std::string>& images) {
    auto cells = row().spacing(4);
    for (PieceType kind : kPaletteOrder) {
        const EditorPiece piece{kind, color};
        // With the eraser selected, no palette cell is highlighted, whatever selected_kind holds.
        const bool selected = editor.selected_color != kEraser && editor.selected_kind == kind &&
                              editor.selected_color == static_cast<std::uint8_t>(color);
        auto cell = canvas(PaletteCanvas{piece, image_of(images, piece)})
                        .width(kPaletteCell)
                        .height(kPaletteCell)
                        .interaction(ui::Interaction::Grab);
        cells.push(container(std::move(cell))
                       .style(selected ? box(rgb(0.4f, 0.8f, 0.4f), rgb(0.2f, 0.6f, 0.2f), 2, 8)
                                       : box(rgb(0.95f, 0.95f, 0.95f), rgb(0.8f, 0.8f, 0.8f), 1, 8))
                       .id(fmt::format("{}{}", color == Color::White ? 'w' : 'b', static_cast<int>(kind))));
    }
    return cells;
}

Element side_button(const BoardEditor& editor, Color color) {
    // Only the side equal to side_to_move gets the filled colour; the other is grey with black
    // text.
    const bool on = editor.side_to_move == color;
    const ui::Color fill = color == Color::White ? rgb(0.2f, 0.6f, 0.2f) : rgb(0.2f, 0.2f, 0.2f);
    return button(text(color == Color::White ? "⚪ White" : "⚫ Black"))
        .padding(10)
        .style(on ? filled(fill, ui::Color::white(), 6)
                  : filled(rgb(0.85f, 0.85f, 0.85f), ui::Color::black(), 6))
        .on_press(page(sm::SideToMoveSelected{color}));
}

Element controls(const BoardEditor& editor, const std::vector<std::string>& images) {
    // The eraser is chosen by selected_color alone; its button sends PaletteSelected with colour
    // kEraser.
    const bool erasing = editor.selected_color == kEraser;
    return column({text("🎨 Pieces Palette").size(18).bold(), palette_row(editor, Color::White, images),
                   palette_row(editor, Color::Black, images),
                   button(text("🗑 Eraser (Delete Piece)"))
                       .padding(10)
                       .style(erasing ? filled(rgb(0.9f, 0.3f, 0.3f), ui::Color::white(), 8)
                                      : filled(rgb(0.9f, 0.9f, 0.9f), ui::Color::black(), 8))
                       .on_press(page(sm::PaletteSelected{PieceType::Pawn, kEraser})),
                   text("🎯 Turn to Move").size(18).bold(),
                   row({side_button(editor, Color::White), side_button(editor, Color::Black)}).spacing(10),
                   row({button(text("🔄 Flip")).on_press(page(sm::ToggleOption{})),
                        button(text("🔄 Reset")).on_press(page(sm::ResetBoard{})),
                        button(text("❌ Clear")).on_press(page(sm::ClearBoard{}))})
                       .spacing(10)})
        .spacing(12)
        .width(300);
}

// Every OpeningFamily from integer value 0 up to LondonSystem inclusive, in numeric order.
std::vector<OpeningFamily> all_families() {
    std::vector<OpeningFamily> families;
    for (int i = 0; i <= static_cast<int>(OpeningFamily::LondonSystem); ++i)
        families.push_back(static_cast<OpeningFamily>(i));
    return families;
}

Element explorer(const BoardEditor& editor) {
    // "Any" always comes first, then the variations setup_variations gives for the selected
    // family.
    std::vector<std::string> variations{"Any"};
    for (std::string_view name : setup_variations(editor.system)) variations.emplace_back(name);
    auto panel =
        column(
            {text("📖 Opening Explorer").size(18).bold(), text("Select Defense/System:"),
             pick_list(
                 all_families(), editor.system, [](OpeningFamily f) { return page(sm::SystemSelected{f}); },
                 [](OpeningFamily f) { return std::string(opening_family_label(f)); })
                 .width(ui::Fill)
                 .text_size(13)
                 .padding(5, 6)
                 .id("setup-system"),
             text("Select Variation:"),
             pick_list(std::move(variations), editor.variation_name,
                       [](std::string name) { return page(sm::VariationSelected{std::move(name)}); })
                 .width(ui::Fill)
                 .text_size(13)
                 .padding(5, 6)
                 .id("setup-variation"),
             button(text("🚀 Load Setup"))
                 .style(filled(rgb(0.2f, 0.4f, 0.7f), ui::Color::white(), 6))
                 .on_press(page(sm::LoadOpeningLine{}))})
            .spacing(10);
    // The loaded notation shows only after a line has been loaded and until something clears it.
    if (!editor.notation.empty()) {
        panel.push(text("📜 Loaded Notation:"));
        panel.push(container(text(editor.notation))
                       .padding(8)
                       .width(ui::Fill)
                       .style(box(rgb(0.92f, 0.94f, 0.96f), rgb(0.7f, 0.8f, 0.9f), 1, 6)));
    }
    // Cancel and Apply come after the notation, so loading a line pushes them down.
    panel.push(row({button(text("Cancel"))
                        .style(filled(rgb(0.8f, 0.3f, 0.3f), ui::Color::white(), 6))
                        .on_press(page(sm::Cancel{})),
                    button(text("✅ Apply"))
                        .style(filled(rgb(0.1f, 0.6f, 0.1f), ui::Color::white(), 6))
                        .on_press(page(sm::Apply{}))})
                   .spacing(15));
    // Under the buttons, so that a refused Apply leaves them where the player clicked.
    if (!editor.apply_error.empty()) panel.push(text(editor.apply_error).color(rgb(0.8f, 0.1f, 0.1f)));
    return container(std::move(panel))
        .width(240)
        .padding(15)
        .style(box(rgb(0.95f, 0.96f, 0.98f), rgb(0.8f, 0.8f, 0.8f), 1, 8));
}

}  // namespace

ui::Element<Message> setup_page_view(const BoardEditor& editor,
                                     const std::vector<std::string>& piece_images) {
    // Explorer, board and controls appear left to right in one row, under a title.
    auto content =
        column({ui::text("Classroom Board Setup Editor").size(32),
                row({explorer(editor), editor_board(editor, piece_images), controls(editor, piece_images)})
                    .spacing(12)})
            .spacing(16)
            .padding(10);
    // As wide as the smallest window; lower windows scroll it down.
    return container(scrollable(std::move(content))
                         .direction(ui::ScrollDirection::Both)
                         .width(ui::Fill)
                         .height(ui::Fill))
        .width(ui::Fill)
        .height(ui::Fill)
        .style(box(ui::Color::white(), ui::Color::transparent(), 0, 0));
}

}  // namespace velmora
