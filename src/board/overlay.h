#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "ui/color.h"
#include "ui/frame.h"
#include "ui/geometry.h"

namespace velmora {

// Every mark drawn over the board's squares, rebuilt on each view pass. Squares: a1 = 0.
struct BoardOverlay {
    std::vector<SquarePair> explorer_arrows;
    std::vector<SquarePair> trainer_arrows;
    std::vector<int> move_dots;      // empty destinations of the selected piece
    std::vector<int> capture_rings;  // capturing destinations, en passant included
    std::optional<std::string> badge_text;
    std::vector<SquarePair> user_arrows;
    std::optional<SquarePair> drawing_arrow;
    std::optional<SquarePair> hint_arrow;
    std::optional<SquarePair> best_move_arrow;
    std::array<std::optional<SquarePair>, 3> pv_arrows;
    ui::Color badge_color = ui::rgb(0.4f, 0.6f, 0.4f);
    float square_size = 25;
    std::optional<int> marked_square;  // the mated king
    std::optional<int> badge_square;
    bool show_explorer_arrows = true;
    bool show_trainer_arrows = true;
    bool white_at_bottom = true;

    bool operator==(const BoardOverlay&) const = default;
};

// The overlay's drawing into a canvas of the board's size; nothing on a canvas under 1 pixel.
void board_overlay_draw(const BoardOverlay& overlay, ui::Frame& frame);

// The evaluation bar beside the board: White's share grows from its own side.
struct EvalBar {
    float eval = 0;  // pawns from White's side
    bool white_at_bottom = true;
    bool has_eval = false;  // an engine runs

    void draw(ui::Frame& frame) const;
    bool operator==(const EvalBar&) const = default;
};
void eval_bar_draw(const EvalBar& bar, ui::Frame& frame);
// White's part of the bar, 0 to 1.
float white_share(float eval);

// The centre of a square in a board of square size d.
ui::Point square_center(int square, float d, bool white_at_bottom);

// An arrow between two square centres; an arrow from a square to itself fills that square.
void draw_arrow(float d, bool white_at_bottom, ui::Frame& frame, int from, int to, ui::Color color);

// The badge of a move-class label: its glyph and disc colour.
struct Badge {
    std::string glyph;
    ui::Color color;
};
Badge badge_for(std::string_view label);

// The text colour of a move-class label in the notation list.
ui::Color classification_color(std::string_view label);

// Right-button arrows drawn by the user; none returns a task.
Task on_arrow_start(App& app, int square);
Task on_arrow_hover(App& app, int square);
Task on_arrow_end(App& app, int square);

}  // namespace velmora
