/*
 * Paints the board's overlays and the evaluation bar onto a frame, and keeps the user's drawn
 * arrows in App. Squares are indexes 0–63, and square_center turns one into pixel coordinates for
 * either board orientation; every mark and arrow goes through it. Label words pick a badge glyph
 * and a text colour from ordered tables. The arrow handlers expect start, any number of hovers,
 * then end: start sets App's drawing state, hover moves the loose end, and end adds or removes the
 * finished pair.
 */
#include "board/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string_view>

#include "text/text.h"

namespace velmora {

namespace {

using ui::Color;
using ui::Frame;
using ui::Point;
using ui::rgba;

constexpr Color kMateMark = rgba(1, 0, 0, 0.6f);
constexpr Color kMoveDot = rgba(0.1f, 0.8f, 0.1f, 0.5f);
constexpr Color kCaptureRing = rgba(0, 0, 0, 0.25f);
constexpr Color kUserArrow = rgba(1, 0.55f, 0, 0.85f);
constexpr Color kHintArrow = rgba(0.1f, 0.8f, 0.1f, 0.8f);
constexpr Color kBestMoveArrow = rgba(0.1f, 0.4f, 0.9f, 0.8f);
// One colour for each principal-variation slot, fading from the first to the third.
constexpr std::array<Color, 3> kPvArrows = {rgba(0, 0.9f, 0, 0.7f), rgba(0, 0.8f, 0, 0.6f),
                                            rgba(0, 0.7f, 0, 0.5f)};
constexpr Color kExplorerArrow = rgba(0.9f, 0.2f, 0.2f, 0.4f);
constexpr Color kTrainerArrow = rgba(1, 0.8f, 0, 0.45f);
// Used in place of an arrow whose two ends are the same square.
constexpr Color kSameSquare = rgba(0.9f, 0.2f, 0.1f, 0.65f);

struct BadgeRow {
    std::string_view word;
    std::string_view glyph;
    Color color;
};
// badge_for searches these rows in order, and the first row whose word occurs anywhere in the
// label wins; "Blunder" is therefore tested before the milder words.
constexpr std::array<BadgeRow, 8> kBadges = {{
    {"Blunder", "??", rgba(0.9f, 0.15f, 0.15f, 1)},
    {"Mistake", "?", rgba(0.95f, 0.55f, 0.1f, 1)},
    {"Miss", "✗", rgba(1, 0.3f, 0.4f, 1)},
    {"Inaccuracy", "?!", rgba(0.9f, 0.8f, 0.2f, 1)},
    {"Brilliant", "!!", rgba(0.1f, 0.7f, 0.8f, 1)},
    {"Great", "!", rgba(0.2f, 0.5f, 0.8f, 1)},
    {"Best", "★", rgba(0.5f, 0.75f, 0.2f, 1)},
    {"Book", "📖", rgba(0.4f, 0.6f, 0.4f, 1)},
}};

struct ClassColor {
    std::string_view word;
    Color color;
};
// The position of a hit in kClassWords picks its colour here, so both lists must keep the same
// order.
constexpr std::array<ClassColor, 10> kClassColors = {{
    {"Blunder", ui::rgb(0.8f, 0.1f, 0.1f)},
    {"Mistake", ui::rgb(0.9f, 0.4f, 0)},
    {"Miss", ui::rgb(0.7f, 0.2f, 0.5f)},
    {"Inaccuracy", ui::rgb(0.8f, 0.7f, 0.1f)},
    {"Book", ui::rgb(0.6f, 0.4f, 0.2f)},
    {"Good", ui::rgb(0.4f, 0.6f, 0.4f)},
    {"Excellent", ui::rgb(0.2f, 0.7f, 0.2f)},
    {"Brilliant", ui::rgb(0.1f, 0.8f, 0.8f)},
    {"Great", ui::rgb(0.2f, 0.6f, 0.8f)},
    {"Best", ui::rgb(0.1f, 0.7f, 0.1f)},
}};
// Built at compile time from the table above, so the two lists cannot drift apart.
constexpr auto kClassWords = [] {
    std::array<std::string_view, kClassColors.size()> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = kClassColors[i].word;
    return words;
}();

void draw_pair(const BoardOverlay& o, Frame& f, const SquarePair& arrow, Color color) {
    draw_arrow(o.square_size, o.white_at_bottom, f, arrow.first, arrow.second, color);
}

// The badge sits toward the square's top-right corner, its centre moved 0.35 d right and up. It
// has a white rim 2 px wider than the disc. Only the glyph comes from badge_for, while the fill
// comes from o.badge_color. A one-byte glyph such as "?" is drawn larger than a multi-byte one
// such as "★". Example, d = 80: offset 28, disc radius 17.6, rim 19.6, "?" size 20.8.
void draw_badge(const BoardOverlay& o, Frame& f) {
    const float d = o.square_size;
    Point c = square_center(*o.badge_square, d, o.white_at_bottom);
    c.x += 0.35f * d;
    c.y -= 0.35f * d;
    const Badge badge = badge_for(*o.badge_text);
    f.fill(ui::Path::make_circle(c, 0.22f * d + 2), Color::white());
    f.fill(ui::Path::make_circle(c, 0.22f * d), o.badge_color);
    ui::FrameText t;
    t.content = badge.glyph;
    t.position = c;
    t.color = Color::white();
    t.size = (badge.glyph.size() == 1 ? 0.26f : 0.22f) * d;
    t.line_height = ui::LineHeight::relative(1.2f);
    t.align_x = ui::Align::Center;
    t.align_y = ui::Align::Center;
    f.fill_text(std::move(t));
}

bool valid_square(int s) {
    return s >= 0 && s < 64;
}

}  // namespace

// File = square % 8, rank = square / 8. With White at the bottom, rank 7 is drawn at the top.
// Example, d = 50, square 0: (25, 375); flipped: (375, 25).
Point square_center(int square, float d, bool white_at_bottom) {
    const int file = square % 8, rank = square / 8;
    if (white_at_bottom) return {file * d + d / 2, (7 - rank) * d + d / 2};
    return {(7 - file) * d + d / 2, rank * d + d / 2};
}

// Out-of-range ends draw nothing. Equal ends fill the whole square in kSameSquare and ignore
// `color`. Otherwise a round-capped shaft 0.12 d wide is drawn, with a triangular head whose sides
// run 0.28 d back from the tip at ±30° around the arrow's direction.
void draw_arrow(float d, bool white_at_bottom, Frame& frame, int from, int to, Color color) {
    if (!valid_square(from) || !valid_square(to)) return;
    const Point b = square_center(to, d, white_at_bottom);
    if (from == to) {
        frame.fill_rectangle({b.x - d / 2, b.y - d / 2}, {d, d}, kSameSquare);
        return;
    }
    const Point a = square_center(from, d, white_at_bottom);
    frame.stroke(ui::Path::make_line(a, b),
                 ui::Stroke{color, 0.12f * d, ui::LineCap::Round, ui::LineJoin::Round});
    const float theta = std::atan2(b.y - a.y, b.x - a.x);
    constexpr float kSpread = std::numbers::pi_v<float> / 6;
    const float head = 0.28f * d;
    ui::Path tip;
    tip.move_to(b)
        .line_to({b.x - head * std::cos(theta - kSpread), b.y - head * std::sin(theta - kSpread)})
        .line_to({b.x - head * std::cos(theta + kSpread), b.y - head * std::sin(theta + kSpread)})
        .close();
    frame.fill(std::move(tip), color);
}

void board_overlay_draw(const BoardOverlay& o, Frame& f) {
    // Drawing order is stacking order: the mate mark first, then dots, rings, user arrows, the
    // arrow being drawn, the hint, the best move, principal variations, explorer and trainer
    // arrows, and last the badge on top.
    if (f.width() < 1 || f.height() < 1) return;
    const float d = o.square_size;
    auto center = [&](int s) { return square_center(s, d, o.white_at_bottom); };
    if (o.marked_square && valid_square(*o.marked_square)) {
        f.fill(ui::Path::make_circle(center(*o.marked_square), 0.45f * d), kMateMark);
    }
    for (int s : o.move_dots) {
        if (valid_square(s)) f.fill(ui::Path::make_circle(center(s), 0.14f * d), kMoveDot);
    }
    for (int s : o.capture_rings) {
        if (valid_square(s))
            f.stroke(ui::Path::make_circle(center(s), 0.45f * d), ui::Stroke{kCaptureRing, 0.08f * d});
    }
    for (const auto& a : o.user_arrows) draw_pair(o, f, a, kUserArrow);
    if (o.drawing_arrow) draw_pair(o, f, *o.drawing_arrow, kUserArrow);
    if (o.hint_arrow) draw_pair(o, f, *o.hint_arrow, kHintArrow);
    if (o.best_move_arrow) draw_pair(o, f, *o.best_move_arrow, kBestMoveArrow);
    for (std::size_t i = 0; i < o.pv_arrows.size(); ++i) {
        if (o.pv_arrows[i]) draw_pair(o, f, *o.pv_arrows[i], kPvArrows[i]);
    }
    if (o.show_explorer_arrows) {
        for (const auto& a : o.explorer_arrows) draw_pair(o, f, a, kExplorerArrow);
    }
    if (o.show_trainer_arrows) {
        for (const auto& a : o.trainer_arrows) draw_pair(o, f, a, kTrainerArrow);
    }
    if (o.badge_square && o.badge_text && valid_square(*o.badge_square)) draw_badge(o, f);
}

// A logistic curve: eval 0 gives 0.5, eval 5 gives about 0.88, and a large negative eval
// approaches 0.
float white_share(float eval) {
    return 1.0f / (1.0f + std::exp(-0.4f * eval));
}

// Without an evaluation the whole bar is grey. Otherwise White's light share grows from the bottom
// edge when White is at the bottom, and from the top otherwise.
void eval_bar_draw(const EvalBar& bar, Frame& f) {
    if (f.width() < 1 || f.height() < 1) return;
    if (!bar.has_eval) {
        f.fill_rectangle({0, 0}, f.size(), ui::rgb(0.5f, 0.5f, 0.5f));
        return;
    }
    f.fill_rectangle({0, 0}, f.size(), ui::rgb(0.2f, 0.2f, 0.2f));
    const float h = white_share(bar.eval) * f.height();
    const float top = bar.white_at_bottom ? f.height() - h : 0;
    f.fill_rectangle({0, top}, {f.width(), h}, ui::rgb(0.9f, 0.9f, 0.9f));
}

void EvalBar::draw(Frame& frame) const {
    eval_bar_draw(*this, frame);
}

Badge badge_for(std::string_view label) {
    for (const auto& row : kBadges) {
        if (label.find(row.word) != std::string_view::npos) return {std::string(row.glyph), row.color};
    }
    return {"✓", rgba(0.4f, 0.6f, 0.4f, 1)};
}

Color classification_color(std::string_view label) {
    if (const auto hit = text::first_occurring(label, kClassWords)) return kClassColors[*hit].color;
    return ui::rgb(0.4f, 0.4f, 0.4f);
}

Task on_arrow_start(App& app, int square) {
    if (!valid_square(square)) return Task::none();
    app.drawing_arrow = true;
    app.arrow_start = app.arrow_end = square;
    return Task::none();
}

Task on_arrow_hover(App& app, int square) {
    if (app.drawing_arrow && valid_square(square)) app.arrow_end = square;
    return Task::none();
}

// Releasing on the start square stores a one-square pair, which draw_arrow fills as a square.
// Releasing a pair that is already stored removes it, so repeating a gesture toggles its arrow.
Task on_arrow_end(App& app, int square) {
    if (!app.drawing_arrow || !valid_square(square)) return Task::none();
    // The pair uses the release square, not the last hovered arrow_end.
    const SquarePair arrow{app.arrow_start, square};
    auto& arrows = app.user_arrows;
    if (auto it = std::find(arrows.begin(), arrows.end(), arrow); it != arrows.end()) {
        arrows.erase(it);
    } else {
        arrows.push_back(arrow);
    }
    app.drawing_arrow = false;
    return Task::none();
}

}  // namespace velmora
