/*
 * Draws the chessboard column and turns pointer input on the board into messages. The column holds
 * player bars with captured pieces and material lead, the board canvas with its highlights and
 * overlay marks, the coordinates, the status line and the mode buttons. A BoardCanvas is built
 * afresh from App on every view; only its pointer State lasts between events. A left press sends
 * SquareClicked, a drag past four pixels ends in PieceDropped, and the right button draws arrows.
 * A drop is then settled in two steps: on_piece_dropped asks the runtime which widgets lie at the
 * window point, and on_drop_zones_found maps the first zone's id back to a square through
 * app.square_by_id. That is why identified square cells lie under the canvas. Both clicks and
 * drops end in handle_puzzle_move and clear the selection.
 */
#include "board/board_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "app/styles.h"
#include "app/theme.h"
#include "board/eval.h"
#include "board/modes.h"
#include "chess/bitboard.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "l10n/lang.h"
#include "openings/opening_controller.h"
#include "puzzles/judging.h"
#include "runtime/task.h"
#include "ui/ui.h"

namespace velmora {

namespace {

// Binds the view builders (column, row, text, canvas and the rest) to Message for this file.
VELMORA_UI_WIDGETS(Message)

using chess::Color;
using chess::Piece;
using chess::PieceType;
using ui::CanvasEvent;
using ui::Frame;
using ui::Point;

// Highlighted light and dark squares take these colours in place of the theme's squares.
constexpr ui::Color kHighlightLight = ui::hex("#cdd26a");
constexpr ui::Color kHighlightDark = ui::hex("#aaa23a");
constexpr ui::Color kSquareText = ui::hex("#2d2d2d");
// The background of unlit squares in the glyph set, which draws the board through a font.
constexpr ui::Color kGlyphCell = ui::rgb8(245, 245, 245);
// Grey for the material lead and the hidden-captures count, raised to kSignContrast against the
// background where needed.
constexpr ui::Color kLeadText = ui::rgb(0.4f, 0.4f, 0.4f);
// What a small sign needs against the window's background to be seen.
constexpr float kSignContrast = 3.0f;
// The player bars' captured pieces and the counts after them.
constexpr float kCapturedSize = 16;
constexpr float kCapturedSpacing = 2;
// One captured piece plus its gap, 18 pixels per slot.
constexpr float kCapturedStep = kCapturedSize + kCapturedSpacing;
constexpr float kCountText = 13;
// A count of two digits ("+13", " +39") in that size, with room to spare.
constexpr float kCountRoom = 32;
// The bar's icon (an emoji of size 18) and the spacing between the bar's parts.
constexpr float kBarIconRoom = 24;
constexpr float kBarSpacing = 8;

// A left-button press becomes a drag once the pointer has moved this far.
constexpr float kDragThreshold = 4;

// Room beside the board: the evaluation bar and the rank numbers.
float board_extras(const App& app) {
    // 20 pixels each for the evaluation bar (15 wide plus a 5 gap) and for the rank labels; 40
    // with both on.
    return (app.eval_bar_on ? 20.0f : 0.0f) + (app.settings.show_coordinates ? 20.0f : 0.0f);
}

// A countable piece kind with its value and its count in the starting position. The king has no
// row, so it never counts as captured or as material.
struct MaterialRow {
    PieceType kind;
    int value;
    int start_count;
};
// A full set sums to 9 + 10 + 6 + 6 + 8 = 39. The rows run queen, rook, bishop, knight, pawn, the
// same order kOrderKey sorts into.
constexpr std::array<MaterialRow, 5> kMaterial = {{
    {PieceType::Queen, 9, 1},
    {PieceType::Rook, 5, 2},
    {PieceType::Bishop, 3, 2},
    {PieceType::Knight, 3, 2},
    {PieceType::Pawn, 1, 8},
}};

// By PieceType: pawn, knight, bishop, rook, queen, king.
constexpr std::array<int, 6> kImageIndex = {0, 2, 3, 1, 4, 5};
// Sort key by PieceType for captured pieces: queen first, then rook, bishop, knight and pawn, with
// the king after them.
constexpr std::array<int, 6> kOrderKey = {5, 4, 3, 2, 1, 6};
// The characters the glyph font draws for each PieceType, indexed like kImageIndex; piece_glyph
// lowercases them for light squares.
constexpr std::array<char, 6> kWhiteGlyph = {'P', 'H', 'B', 'R', 'Q', 'K'};
constexpr std::array<char, 6> kBlackGlyph = {'O', 'J', 'N', 'T', 'W', 'L'};

// The board modes in the order their radio buttons appear, each with its label.
constexpr std::array<std::pair<BoardMode, const char*>, 5> kModeButtons = {{
    {BoardMode::Puzzle, "Puzzle"},
    {BoardMode::Analysis, "Classroom"},
    {BoardMode::VsEngine, "Engine"},
    {BoardMode::PlayAlongPgn, "Training"},
    {BoardMode::OpeningTrainer, "Course"},
}};

bool is_light(int square) {
    // Square 0 (a1) gives 0 + 0, which is even and so dark; square 1 (b1) gives 1, which is light.
    return (square % 8 + square / 8) % 2 == 1;
}

bool valid_square(int square) {
    return square >= 0 && square < 64;
}

// The square under a point of a board drawn with square size d.
std::optional<int> square_at(Point p, float d, bool white_at_bottom) {
    // Negative coordinates are refused before the cast, since truncation would turn -0.5 into
    // column 0.
    if (d <= 0 || p.x < 0 || p.y < 0) return std::nullopt;
    const int col = static_cast<int>(p.x / d), row = static_cast<int>(p.y / d);
    if (col > 7 || row > 7) return std::nullopt;
    // Example with d = 50 and White at the bottom: the point (120, 30) is column 2, row 0, so
    // square (7 - 0) * 8 + 2 = 58, which is c8. Flipped, row 0 is rank 1 and column 0 is the
    // h-file.
    return white_at_bottom ? (7 - row) * 8 + col : row * 8 + (7 - col);
}

ui::Rectangle square_rect(int square, float d, bool white_at_bottom) {
    const Point c = square_center(square, d, white_at_bottom);
    // A d by d rectangle around the square's centre, used for both the fill and the piece.
    return {c.x - d / 2, c.y - d / 2, d, d};
}

// One bit per square, bit s standing for square s, read again by BoardCanvas::draw.
std::uint64_t highlighted_squares(const App& app) {
    std::uint64_t mask = 0;
    auto mark = [&](std::optional<int> s) {
        // Squares outside 0 to 63 are dropped, so the shift stays within 64 bits.
        if (s && valid_square(*s)) mask |= std::uint64_t{1} << *s;
    };
    mark(app.selected_square);
    const bool puzzle = app.mode == BoardMode::Puzzle;
    const bool solving = app.puzzle_status == PuzzleStatus::Solving;
    // Last-move marks show outside puzzles, and in a puzzle only while solving; a finished puzzle
    // keeps only the selection mark.
    if (!puzzle || solving) {
        mark(app.last_move_from);
        mark(app.last_move_to);
    }
    // The hint square is marked only while a puzzle is being solved.
    if (puzzle && solving) mark(app.hint_square);
    return mask;
}

ui::FrameText glyph_text(std::string glyph, Point center, float d) {
    ui::FrameText t;
    t.content = std::move(glyph);
    t.position = center;
    t.color = kSquareText;
    t.size = d;
    // A line height equal to the size keeps the glyph centred in a d-high square.
    t.line_height = ui::LineHeight::absolute(d);
    t.font.family = std::string(kGlyphFontFamily);
    t.align_x = ui::Align::Center;
    t.align_y = ui::Align::Center;
    return t;
}

// The squares, their pieces and every mark; it turns the pointer into the board's messages. The
// square containers with their identifiers lie underneath for the drop-zone query.
struct BoardCanvas {
    // Pointer state kept by the canvas between events; every BoardCanvas field is rebuilt from App
    // on each view.
    struct State {
        // Set only when the press lands on a piece, so a press on an empty square can never start
        // a drag.
        std::optional<int> pressed;  // the square of a piece under a held left button
        Point press_point;
        Point pointer;
        bool dragging = false;
        bool right_held = false;
        std::optional<int> hovered;
    };

    // The same 25 that board_square_size never goes below.
    float d = 25;
    bool white_at_bottom = true;
    bool glyphs = false;
    bool drawing_arrow = false;
    // The position's pieces indexed by square number from 0 to 63.
    std::array<Piece, 64> pieces{};
    std::uint64_t highlighted = 0;
    ui::Color light, dark;
    // Indexed by piece_image_index; a piece whose index has no image is not drawn.
    std::vector<ui::SvgHandle> images;
    BoardOverlay overlay;

    void draw_piece(Frame& f, Piece p, ui::Rectangle r, bool light_square) const {
        if (glyphs) {
            f.fill_text(glyph_text(piece_glyph(p, light_square), {r.x + d / 2, r.y + d / 2}, d));
            return;
        }
        const auto i = static_cast<std::size_t>(piece_image_index(chess::type_of(p), chess::color_of(p)));
        // An index past the loaded images, such as the -1 an unknown type gives once cast to
        // size_t, draws nothing.
        if (i < images.size()) f.draw_svg(images[i], r);
    }

    // Squares and pieces come first, then the overlay, then the dragged piece last, so it stays
    // above arrows and marks.
    void draw(const State& s, Frame& f) const {
        // A frame less than a pixel wide or high draws nothing.
        if (f.width() < 1 || f.height() < 1) return;
        constexpr int kNone = -1;
        // While dragging, the piece leaves its square and follows the pointer. Before the
        // threshold is passed it stays where it is.
        const int lifted = s.dragging && s.pressed ? *s.pressed : kNone;
        for (int sq = 0; sq < 64; ++sq) {
            const bool light_sq = is_light(sq), lit = (highlighted >> sq) & 1;
            const ui::Rectangle r = square_rect(sq, d, white_at_bottom);
            ui::Color bg = light_sq ? (lit ? kHighlightLight : light) : (lit ? kHighlightDark : dark);
            // In the glyph set, highlighted squares take the theme's light colour and all others
            // the fixed cell colour.
            if (glyphs) bg = lit ? light : kGlyphCell;
            f.fill_rectangle({r.x, r.y}, {d, d}, bg);
            const Piece p = sq == lifted ? Piece::None : pieces[static_cast<std::size_t>(sq)];
            if (p != Piece::None) {
                draw_piece(f, p, r, light_sq);
            } else if (glyphs && !light_sq) {
                // An empty dark square shows "+" in the glyph set, the same as piece_glyph gives
                // for an empty dark square.
                f.fill_text(glyph_text("+", {r.x + d / 2, r.y + d / 2}, d));
            }
        }
        board_overlay_draw(overlay, f);
        if (lifted != kNone) {
            const Piece p = pieces[static_cast<std::size_t>(lifted)];
            // The lifted piece is drawn as a d-sized square centred on the pointer.
            if (p != Piece::None) draw_piece(f, p, {s.pointer.x - d / 2, s.pointer.y - d / 2, d, d}, true);
        }
    }

    std::optional<Message> update(State& s, const CanvasEvent& e) const {
        // None when the pointer is off the board; each handler decides what that means.
        const std::optional<int> sq = square_at(e.position, d, white_at_bottom);
        switch (e.kind) {
            case CanvasEvent::Kind::Pressed:
                return press(s, e, sq);
            case CanvasEvent::Kind::Released:
                return release(s, e, sq);
            case CanvasEvent::Kind::Moved:
                return move(s, e, sq);
            case CanvasEvent::Kind::Left:
                // Leaving clears the hover, so coming back over the same square sends a new
                // ArrowHover.
                s.hovered.reset();
                return std::nullopt;
            case CanvasEvent::Kind::Entered:
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<Message> press(State& s, const CanvasEvent& e, std::optional<int> sq) const {
        if (!sq) return std::nullopt;
        s.hovered = sq;
        // A right press starts an arrow at once, whatever stands on the square.
        if (e.button == ui::MouseButton::Right) {
            s.right_held = true;
            return msg::ArrowStart{*sq};
        }
        if (e.button != ui::MouseButton::Left) return std::nullopt;
        s.dragging = false;
        // Cleared before anything else, so a press on an empty square leaves no drag source from
        // an earlier press.
        s.pressed.reset();
        if (pieces[static_cast<std::size_t>(*sq)] != Piece::None) {
            s.pressed = sq;
            s.press_point = s.pointer = e.position;
        }
        // A left press sends SquareClicked whether or not a piece is there; selecting and moving
        // are decided in on_square_clicked.
        return msg::SquareClicked{*sq};
    }

    std::optional<Message> release(State& s, const CanvasEvent& e, std::optional<int> sq) const {
        if (e.button == ui::MouseButton::Right) {
            s.right_held = false;
            // A right release anywhere ends the held state, but only a release on the board sends
            // ArrowEnd.
            if (!sq) return std::nullopt;
            return msg::ArrowEnd{*sq};
        }
        if (e.button != ui::MouseButton::Left) return std::nullopt;
        const std::optional<int> from = s.pressed;
        // A release before the pointer passed the threshold is a plain click, already sent on the
        // press.
        const bool dragged = s.dragging;
        s.pressed.reset();
        s.dragging = false;
        // Let go where it was picked up: that was a click, not a drop.
        if (!from || !dragged || sq == from) return std::nullopt;
        const Point w = e.window_position;
        // The drop carries window coordinates. The target square is found later by asking which
        // square cell lies at that point, not from sq here.
        return msg::PieceDropped{*from, w.x, w.y, runtime::Rect{w.x - d / 2, w.y - d / 2, d, d}};
    }

    std::optional<Message> move(State& s, const CanvasEvent& e, std::optional<int> sq) const {
        s.pointer = e.position;
        if (s.pressed && !s.dragging) {
            const float dx = e.position.x - s.press_point.x, dy = e.position.y - s.press_point.y;
            // Dragging starts once the pointer is 4 or more pixels from the press point: a move of
            // (3, 3) is 4.24 away and starts it. It is never undone until release, even if the
            // pointer comes back.
            s.dragging = std::hypot(dx, dy) >= kDragThreshold;
        }
        // Only a change of square produces a message.
        if (sq == s.hovered) return std::nullopt;
        s.hovered = sq;
        // Hovering matters only to an arrow being drawn.
        if (!sq || !(drawing_arrow || s.right_held)) return std::nullopt;
        return msg::ArrowHover{*sq};
    }
};

// The engine's output is drawn only on the position it is of.
bool engine_output_shown(const App& app, const chess::Position& pos) {
    // An empty engine_fen matches nothing, so no engine output shows before the first analysis.
    return !app.engine_fen.empty() && app.engine_fen == analysis_fen(pos);
}

// The legal book moves only: a damaged book or a colliding key may hold moves of other positions.
std::vector<SquarePair> trainer_arrows(const App& app, const chess::Position& pos) {
    std::vector<SquarePair> out;
    for (const auto& m : app.trainer_book_moves) {
        // book_move gives a move only when it can be played in this position.
        if (const auto move = book_move(pos, m.uci))
            out.emplace_back(chess::index(move->from()), chess::index(move->to()));
    }
    return out;
}

// Collects everything drawn over the squares: arrows, dots and rings, the mate mark and the label
// badge.
BoardOverlay make_overlay(const App& app, const chess::Position& pos, float d, bool flipped) {
    BoardOverlay o;
    o.square_size = d;
    o.white_at_bottom = !flipped;
    if (app.mode == BoardMode::Analysis || app.mode == BoardMode::PlayAlongPgn) {
        // Explorer arrows are gathered in these two modes; show_explorer_arrows, from training_on,
        // decides whether they are drawn.
        o.explorer_arrows = app.explorer_arrows;
    }
    if (app.mode == BoardMode::OpeningTrainer) {
        o.trainer_arrows = trainer_arrows(app, pos);
    } else if (pos.is_checkmate()) {
        // There is no mate mark in trainer mode. In a mate the side to move is the mated one, so
        // its king is marked.
        o.marked_square = chess::index(pos.king_square(pos.side_to_move()));
    }
    if (app.selected_square) {
        // The selected piece's destinations: dots for quiet moves and rings for captures.
        SelectionMoves moves = selection_moves(pos, *app.selected_square);
        o.move_dots = std::move(moves.dots);
        o.capture_rings = std::move(moves.rings);
    }
    // Labels are the game's: a puzzle move carries none.
    if (!app.game.san_moves.empty() && app.mode != BoardMode::Puzzle) {
        // The labels are keyed by move index, so san_moves.size() - 1 finds the label of the last
        // move played.
        if (auto it = app.game.review_labels.find(app.game.san_moves.size() - 1);
            it != app.game.review_labels.end()) {
            o.badge_text = it->second;
            o.badge_color = badge_for(it->second).color;
        }
    }
    // The badge square is always the last move's target; with no label there is no badge text to
    // draw.
    o.badge_square = app.last_move_to;
    o.user_arrows = app.user_arrows;
    if (app.drawing_arrow) o.drawing_arrow = SquarePair{app.arrow_start, app.arrow_end};
    o.hint_arrow = app.hint_arrow;
    // After a refused puzzle move the engine's best move would give the solution away.
    const bool refuted = app.mode == BoardMode::Puzzle && app.status_text.translated &&
                         app.status_text.text.starts_with("wrong_move");
    if (app.hints_on && engine_output_shown(app, pos)) {
        // Only the best-move arrow is withheld after a refusal; the principal-variation arrows
        // still show.
        if (!refuted) o.best_move_arrow = app.best_move_arrow;
        o.pv_arrows = app.pv_arrows;
    }
    o.show_explorer_arrows = app.training_on;
    o.show_trainer_arrows = app.course_on;
    return o;
}

BoardCanvas make_board_canvas(const App& app, const chess::Position& pos, float d, bool flipped) {
    BoardCanvas c;
    c.d = d;
    c.white_at_bottom = !flipped;
    // FontAlpha is the one piece theme drawn as font glyphs.
    c.glyphs = app.settings.piece_theme == PieceTheme::FontAlpha;
    c.drawing_arrow = app.drawing_arrow;
    for (int sq = 0; sq < 64; ++sq)
        c.pieces[static_cast<std::size_t>(sq)] = pos.piece_at(chess::square_at(sq));
    c.highlighted = highlighted_squares(app);
    const ColorScheme scheme = theme_palette(app.settings.board_theme);
    c.light = scheme.light_square;
    c.dark = scheme.dark_square;
    c.images.reserve(app.piece_images.size());
    // The handles stay in the order of app.piece_images, which piece_image_index indexes into.
    for (const auto& path : app.piece_images) c.images.push_back(ui::SvgHandle::from_path(path));
    c.overlay = make_overlay(app, pos, d, flipped);
    return c;
}

std::string square_id(const App& app, int square) {
    const auto i = static_cast<std::size_t>(square);
    // Falls back to the square's number as text when app.square_ids has no entry for it.
    return i < app.square_ids.size() ? app.square_ids[i] : std::to_string(square);
}

// The 64 named square cells under the canvas, in screen order.
Element square_cells(const App& app, float d, bool flipped) {
    auto rows = column();
    for (int r = 0; r < 8; ++r) {
        auto cells = row();
        for (int c = 0; c < 8; ++c) {
            const int sq = flipped ? r * 8 + (7 - c) : (7 - r) * 8 + c;
            cells.push(space().width(d).height(d).id(square_id(app, sq)));
        }
        rows.push(std::move(cells));
    }
    return rows;
}

Element board(const App& app, const chess::Position& pos, float d, bool flipped) {
    // The cells lie under the canvas at the same 8d size, so a drop's widget lookup lines up with
    // the drawn squares.
    return stack({square_cells(app, d, flipped), canvas(make_board_canvas(app, pos, d, flipped))
                                                     .width(8 * d)
                                                     .height(8 * d)
                                                     .interaction(ui::Interaction::Pointer)
                                                     .id(std::string(kBoardCanvasId))})
        .width(8 * d)
        .height(8 * d);
}

std::string_view bar_icon(std::string_view name) {
    // The first matching substring wins; any other name gets the person icon.
    if (name.find("Stockfish") != std::string_view::npos) return "🤖";
    if (name.find("Theory") != std::string_view::npos) return "📖";
    if (name.find("Masters DB") != std::string_view::npos) return "🌍";
    return "👤";
}

// Top and bottom names.
std::pair<std::string, std::string> bar_names(const App& app, bool flipped) {
    // Returns the top name and then the bottom name, for the board flipped or not.
    std::string opponent;
    switch (app.mode) {
        case BoardMode::Puzzle:
            return {"Puzzle (Tactics)", "You"};
        case BoardMode::Analysis:
            // In Analysis the game's player names are used, with White on top when the board is
            // flipped.
            return flipped ? std::pair{app.game.white_player, app.game.black_player}
                           : std::pair{app.game.black_player, app.game.white_player};
        case BoardMode::VsEngine:
            opponent = "Stockfish (3200)";
            break;
        case BoardMode::PlayAlongPgn:
            opponent = "Masters DB";
            break;
        case BoardMode::OpeningTrainer:
            opponent = "Theory (GM)";
            break;
    }
    // The user sits at the bottom when the board is unflipped and the user plays White, or flipped
    // and the user plays Black.
    const bool user_at_bottom = flipped == (app.user_color == Color::Black);
    if (user_at_bottom) return {opponent, "You"};
    return {"You", opponent};
}

// A player bar's captured pieces at their full size, as many as the room the bar leaves them; the
// rest are counted after them as "+N".
struct CapturedRow {
    std::vector<Piece> pieces;
    std::vector<ui::SvgHandle> images;  // the set's twelve; none for the glyph set
    ui::Color glyph_color;              // of the glyph set's pieces, the window's text colour
    ui::Color count_color;

    // Draws as many pieces as fit, then "+N" for the rest.
    void draw(Frame& f) const {
        const auto n = static_cast<int>(pieces.size());
        if (n == 0 || f.width() < 1 || f.height() < 1) return;
        const auto slots = [](float room) {
            // n pieces need n * 18 - 2 pixels, so a width w fits floor((w + 2) / 18) of them; 100
            // pixels fit 5.
            return static_cast<int>((room + kCapturedSpacing) / kCapturedStep);
        };
        int shown = slots(f.width());
        if (shown < n) {
            // "+" and the digits of the hidden count, each no wider than its share of the text size.
            const int hidden_digits = static_cast<int>(std::to_string(n).size());
            // When not all fit, room for the count comes off first. Example: 12 pieces in 100
            // pixels reserve 13 * (0.9 + 0.65 * 2) = 28.6, leaving 71.4, which fits 4 pieces and
            // then "+8".
            shown = std::max(
                0, slots(f.width() - kCountText * (0.9f + 0.65f * static_cast<float>(hidden_digits))));
        }
        shown = std::min(shown, n);
        // The pieces are centred vertically in the bar's height.
        const float y = (f.height() - kCapturedSize) / 2;
        for (int i = 0; i < shown; ++i) {
            const Piece p = pieces[static_cast<std::size_t>(i)];
            const ui::Rectangle r{static_cast<float>(i) * kCapturedStep, y, kCapturedSize, kCapturedSize};
            const auto image =
                static_cast<std::size_t>(piece_image_index(chess::type_of(p), chess::color_of(p)));
            // The glyph set loads no images, so its pieces always take the glyph path in the
            // window's text colour.
            if (image < images.size()) {
                f.draw_svg(images[image], r);
            } else {
                ui::FrameText t = glyph_text(
                    piece_glyph(p, true), {r.x + kCapturedSize / 2, r.y + kCapturedSize / 2}, kCapturedSize);
                t.color = glyph_color;
                f.fill_text(std::move(t));
            }
        }
        if (shown == n) return;
        ui::FrameText count;
        count.content = "+" + std::to_string(n - shown);
        // The count starts right after the last piece shown.
        count.position = {static_cast<float>(shown) * kCapturedStep, f.height() / 2};
        count.color = count_color;
        count.size = kCountText;
        count.align_y = ui::Align::Center;
        f.fill_text(std::move(count));
    }
    bool operator==(const CapturedRow&) const = default;
};

// `player` sits on this bar; it lists what it took from the other side.
Element player_bar(const App& app, const chess::Position& pos, const std::string& name, Color player,
                   float width, const char* id) {
    const ColorScheme scheme = theme_palette(app.settings.board_theme);
    const ui::Color background = scheme.background;
    CapturedRow taken{{}, {}, scheme.text, ui::contrasting(kLeadText, background, kSignContrast)};
    // captured_pieces counts what the other side lacks, which is what `player` took, so the pieces
    // show in the other side's colour.
    for (PieceType kind : captured_pieces(pos, ~player))
        taken.pieces.push_back(chess::make_piece(~player, kind));
    if (app.settings.piece_theme != PieceTheme::FontAlpha)
        for (const std::string& path : app.piece_images)
            taken.images.push_back(ui::SvgHandle::from_path(path));
    // The lead is counted from this bar's player and shown only when positive, so only the side
    // ahead shows a lead.
    const int lead = material(pos, player) - material(pos, ~player);
    // The name keeps its line and takes the room it needs, short of what the captures need to show
    // one piece and the count of the others (and the lead beside them); a longer name ends in "…".
    const float name_room =
        width - kBarIconRoom - 3 * kBarSpacing - (kCapturedStep + kCountRoom) - (lead > 0 ? kCountRoom : 0);
    auto bar = row({text(std::string(bar_icon(name))).size(18),
                    container(text(name).size(15).bold().wrap(false).overflow(ui::Overflow::Elide))
                        .max_width(std::max(name_room, 0.0f)),
                    canvas(std::move(taken)).width(ui::Fill).height(kCapturedSize).id(id)})
                   .spacing(kBarSpacing)
                   .align_y(ui::Align::Center)
                   .width(width);
    if (lead > 0)
        bar.push(text(" +" + std::to_string(lead))
                     .size(kCountText)
                     .color(ui::contrasting(kLeadText, background, kSignContrast)));
    return bar;
}

Element rank_labels(float d, bool flipped) {
    auto labels = column();
    for (int r = 0; r < 8; ++r) {
        // Unflipped, the top label is 8; flipped, it is 1.
        const int rank = flipped ? r : 7 - r;
        labels.push(text(std::to_string(rank + 1))
                        .size(14)
                        .width(20)
                        .height(d)
                        .align_x(ui::Align::Center)
                        .align_y(ui::Align::Center));
    }
    return labels;
}

Element file_labels(const App& app, float d, bool flipped) {
    auto labels = row();
    // A 20-pixel gap matches the evaluation bar's 15 plus 5, and the trailing 20 matches the rank
    // labels, so each letter sits under its file.
    if (app.eval_bar_on) labels.push(space().width(20));
    for (int col = 0; col < 8; ++col) {
        // Flipped, the files run from h to a, the same as square_cells.
        const char file = static_cast<char>(flipped ? 'h' - col : 'a' + col);
        labels.push(
            text(std::string(1, file)).size(14).line_height(1.3f).width(d).align_x(ui::Align::Center));
    }
    labels.push(space().width(20));
    return labels;
}

Element mode_buttons(const App& app) {
    auto buttons = row().spacing(15);
    for (const auto& [mode, label] : kModeButtons) {
        // The radio for the current mode is selected, and choosing one sends SetMode.
        buttons.push(radio(label, mode, std::optional<BoardMode>(app.mode), [](BoardMode m) {
                         return msg::SetMode{m};
                     }).text_size(14));
    }
    return buttons;
}

Element board_column(const App& app, float d) {
    const bool flipped = board_flipped(app);
    const chess::Position& pos = shown_position(app);
    const float width = 8 * d + board_extras(app);
    // Black sits on top unless the board is flipped; the bottom bar takes the other colour.
    const Color top = flipped ? Color::White : Color::Black;
    const auto [top_name, bottom_name] = bar_names(app, flipped);

    auto board_row = row().width(width);
    if (app.eval_bar_on) {
        // The bar shows a score only when the engine output belongs to the shown position;
        // otherwise it sits at 0.
        const float score = engine_output_shown(app, pos) ? app.eval_score : 0.0f;
        board_row.push(canvas(EvalBar{score, !flipped, !app.engine_stopped}).width(15).height(8 * d));
        board_row.push(space().width(5));
    }
    board_row.push(board(app, pos, d, flipped));
    if (app.settings.show_coordinates) board_row.push(rank_labels(d, flipped));

    auto col =
        column({player_bar(app, pos, top_name, top, width, "captured-top"), std::move(board_row)}).spacing(6);
    if (app.settings.show_coordinates) col.push(file_labels(app, d, flipped));
    col.push(player_bar(app, pos, bottom_name, ~top, width, "captured-bottom"));
    // Every mode talks to the player through this line: puzzle feedback, the trainer's verdicts, the
    // review's result, the stored game's messages.
    col.push(text(app.mode == BoardMode::Puzzle ? shown(app.status_text, app.current_language)
                                                : app.game.status_text)
                 .id("status-text"));
    col.push(mode_buttons(app));
    return col;
}

constexpr ui::Color kEvalGood = ui::rgb(0.1f, 0.6f, 0.1f);
// An engine line: one 13-pixel line of height 1.3, padded 4 above and below; three show whole.
constexpr float kEngineLineText = 13;
// 17 is about 13 times 1.3, plus 8 of padding, so three lines need 75 pixels.
constexpr float kEngineLineHeight = 17 + 8;
constexpr float kEngineLinesShown = 3;
constexpr ui::Color kEvalBad = ui::rgb(0.8f, 0.2f, 0.1f);

// A line's button plays the line's first move, when the user may play it now.
std::optional<Message> line_press(const App& app, std::string_view line) {
    // The line is read against the game board, not the puzzle board. An unparsable first move, or
    // a turn that is not the user's, gives no press message, so the button does nothing.
    const auto move = chess::parse_uci(app.game.board, line_first_move(line));
    if (!move || !user_may_move(app, app.game.board.side_to_move())) return std::nullopt;
    // The move goes out as SAN text, the form a typed move would take.
    return msg::PlayMoveText{chess::to_san(app.game.board, *move)};
}

// The engine's evaluation, best move and lines, shown while it has an evaluation. The evaluation is
// green while it favours White, a mate included, and red otherwise.
Element analysis_display(const App& app) {
    const std::string& eval = app.engine_eval_text;
    const bool mate = eval.find("Mate") != std::string::npos;
    // When read_float gives a positive value and the text is not a mate score, "+" is put in
    // front, so "0.35" shows as "+0.35".
    const bool ahead = read_float(eval).value_or(0.0f) > 0;
    // The colour comes from evaluation_score, which handles mate scores, while the "+" comes from
    // the plain number.
    const bool white_ahead = evaluation_score(eval) > 0;
    auto summary =
        row({text(ahead && !mate ? "+" + eval : eval).size(18).color(white_ahead ? kEvalGood : kEvalBad),
             text("Best: " + app.engine_best_move).size(14).color(kLeadText)})
            .spacing(15);
    auto lines = column();
    for (std::size_t i = 0; i < app.engine_lines.size(); ++i) {
        const std::string& line = app.engine_lines[i];
        // Empty lines are skipped, but the number and id keep i + 1, so each stays tied to the
        // line's position.
        if (line.empty()) continue;
        lines.push(
            button(
                text(fmt::format("{}. {}", i + 1, line)).size(kEngineLineText).overflow(ui::Overflow::Elide))
                .style(styles::themed_button)
                .padding(4, 8, 4, 8)
                .on_press_maybe(line_press(app, line))
                .id(fmt::format("engine-line-{}", i + 1)));
    }
    // A fixed 75-pixel box; with more than three lines the rest scroll.
    return column({std::move(summary), container(scrollable(std::move(lines)).height(ui::Fill))
                                           .height(kEngineLinesShown * kEngineLineHeight)
                                           .padding(0, 8, 0, 8)})
        .padding(8)
        .spacing(4)
        .id("analysis");
}

}  // namespace

// Example: a 1200 by 800 window with coordinates and the evaluation bar on and the panel off gives
// a = 800 - 130 - 20 = 650 and b = 1200 - 200 - 40 = 960, so d = floor(650 / 8) = 81.
float board_square_size(const App& app, float width, float height) {
    const float extras = board_extras(app);
    float a = height - 130, b = width - 200;
    if (app.settings.show_coordinates) a -= 20;
    b -= extras;
    // Beside the panel the board column keeps what the panel leaves, so the two never overlap.
    if (app.panel_on) b = std::min(b, width - kPanelWidth - kPanelSpacing - kColumnPadding - extras);
    // If either side is not a number, the height side is used. A height that is not a number then
    // falls to 25 below, and a width that is not a number alone leaves the height to decide.
    const float shorter = std::isnan(a) || std::isnan(b) ? a : std::min(a, b);
    const float d = std::floor(shorter * 0.125f);
    return d >= 25 ? d : 25;  // also for a size that is not a number
}

bool board_flipped(const App& app) {
    // The puzzle side and the flip setting cancel out: a Black puzzle with flip on shows White at
    // the bottom.
    return (app.puzzle_side == Color::Black) != app.settings.flip_board;
}

const chess::Position& shown_position(const App& app) {
    // Puzzle mode shows the puzzle's board; every other mode shows the game's board.
    return app.mode == BoardMode::Puzzle ? app.puzzle_board : app.game.board;
}

int piece_image_index(PieceType kind, Color color) {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= kImageIndex.size()) return -1;
    // Example: a black knight (type 1) maps to 2 + 6 = 8. An out-of-range type gives -1, which
    // callers pass as a size_t beyond any image count, so nothing is drawn.
    return kImageIndex[k] + (color == Color::Black ? 6 : 0);
}

int piece_image_slot(PieceType kind, Color color) {
    return piece_image_index(kind, color);
}

bool piece_order_less(PieceType a, PieceType b) {
    auto key = [](PieceType t) {
        const auto k = static_cast<std::size_t>(t);
        // Unknown types take 7 and sort after the king.
        return k < kOrderKey.size() ? kOrderKey[k] : 7;
    };
    return key(a) < key(b);
}

std::string piece_glyph(Piece piece, bool light_square) {
    // An empty light square is a blank; an empty dark square is "+".
    if (piece == Piece::None) return light_square ? " " : "+";
    const auto k = static_cast<std::size_t>(chess::type_of(piece));
    char c = (chess::color_of(piece) == Color::White ? kWhiteGlyph : kBlackGlyph)[k];
    // Every table entry is an uppercase letter, so this gives its lowercase form.
    if (light_square) c = static_cast<char>(c - 'A' + 'a');
    return std::string(1, c);
}

std::vector<PieceType> captured_pieces(const chess::Position& pos, Color owner) {
    std::vector<PieceType> out;
    for (const auto& row : kMaterial) {
        // The starting count minus the pieces left. Promoted pawns count as missing pawns, and a
        // surplus from promotion gives a negative count that adds nothing.
        const int missing = row.start_count - chess::popcount(pos.pieces(owner, row.kind));
        for (int i = 0; i < missing; ++i) out.push_back(row.kind);
    }
    // kMaterial already lists the kinds in key order, so the stable sort leaves the list as built.
    std::stable_sort(out.begin(), out.end(), piece_order_less);
    return out;
}

int material(const chess::Position& pos, Color side) {
    int sum = 0;
    // Kings carry no value, so the total runs from 0 to 39 before promotions.
    for (const auto& row : kMaterial) sum += row.value * chess::popcount(pos.pieces(side, row.kind));
    return sum;
}

SelectionMoves selection_moves(const chess::Position& pos, int from) {
    SelectionMoves out;
    // A square out of range gives no dots and no rings.
    if (!valid_square(from)) return out;
    for (chess::Move m : pos.legal_moves()) {
        if (chess::index(m.from()) != from) continue;
        const int to = chess::index(m.to());
        // The square an en-passant capture lands on is empty, so the capture is recognised by the
        // move kind.
        const bool capture = m.kind() == chess::MoveKind::EnPassant || pos.piece_at(m.to()) != Piece::None;
        auto& list = capture ? out.rings : out.dots;
        // Moves to the same square appear once, so the several promotion moves give a single mark.
        if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);  // one per promotion
    }
    return out;
}

ui::Element<Message> board_view(const App& app, float width, float height) {
    const float d = board_square_size(app, width, height);
    // kColumnPadding on the left is also counted in board_square_size when the panel is on.
    return container(board_column(app, d)).width(ui::Fill).padding(0, 0, 0, kColumnPadding);
}

std::optional<ui::Element<Message>> engine_analysis(const App& app) {
    // None when there is no evaluation text or the output is of another position.
    if (app.engine_eval_text.empty() || !engine_output_shown(app, shown_position(app))) return std::nullopt;
    return analysis_display(app);
}

Task on_square_clicked(App& app, int square) {
    if (!valid_square(square)) return Task::none();
    if (app.selected_square) {
        // A second click on the selected square clears the arrows and the hint but keeps the
        // selection.
        if (*app.selected_square == square) {
            app.user_arrows.clear();
            app.drawing_arrow = false;
            app.hint_arrow.reset();
            return Task::none();
        }
        // Any other square tries the move from the selection, and the selection is cleared
        // whatever the outcome.
        Task task = handle_puzzle_move(app, *app.selected_square, square);
        app.selected_square.reset();
        return task;
    }
    // Any first click clears the user's arrows, even one that selects nothing.
    app.user_arrows.clear();
    const chess::Position& pos = shown_position(app);
    const Piece piece = pos.piece_at(chess::square_at(square));
    const Color to_move = pos.side_to_move();
    const bool own_piece = piece != Piece::None && chess::color_of(piece) == to_move;
    const bool solving = app.puzzle_status == PuzzleStatus::Solving;
    // Only the side to move's own pieces can be selected, and in puzzle mode only while the puzzle
    // is being solved.
    if (!own_piece || (!solving && app.mode == BoardMode::Puzzle)) return Task::none();
    // A puzzle is the user's whatever side was chosen for the games.
    if (user_may_move(app, to_move)) {
        app.selected_square = square;
        app.hint_square.reset();
    } else {
        // A piece the user may not move clears any selection instead of selecting.
        app.selected_square.reset();
    }
    return Task::none();
}

Task on_piece_dropped(App& app, const msg::PieceDropped& drop) {
    // A finished puzzle takes no drops.
    if (app.mode == BoardMode::Puzzle && app.puzzle_status != PuzzleStatus::Solving) return Task::none();
    // The runtime finds the widgets under the window point and answers with DropZonesFound, which
    // carries the source square.
    return runtime::find_drop_zones<Message>(
        drop.x, drop.y, [source = drop.square](std::vector<runtime::DropZone> zones) -> Message {
            return msg::DropZonesFound{source, std::move(zones)};
        });
}

Task on_drop_zones_found(App& app, const msg::DropZonesFound& found) {
    // Only the first zone is used. A drop with no zones, or with an id missing from square_by_id,
    // does nothing.
    if (found.zones.empty() || !valid_square(found.square)) return Task::none();
    const auto it = app.square_by_id.find(found.zones.front().widget_id);
    if (it == app.square_by_id.end()) return Task::none();
    // The drop takes the same path as a second click: handle_puzzle_move, then the selection is
    // cleared.
    Task task = handle_puzzle_move(app, found.square, it->second);
    app.selected_square.reset();
    return task;
}

}  // namespace velmora
