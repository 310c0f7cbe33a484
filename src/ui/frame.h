#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/handles.h"

namespace velmora::ui {

// A shape built from segments; coordinates are logical pixels from the canvas' top-left corner.
class Path {
  public:
    struct Op {
        enum class Kind : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Arc, Circle, Rectangle, Close };
        Kind kind;
        Point a, b, c;  // meaning depends on the kind; see the builders below
        bool operator==(const Op&) const = default;
    };

    Path& move_to(Point p) { return add({Op::Kind::MoveTo, p, {}, {}}); }
    Path& line_to(Point p) { return add({Op::Kind::LineTo, p, {}, {}}); }
    Path& quadratic_to(Point control, Point to) { return add({Op::Kind::QuadTo, control, to, {}}); }
    Path& bezier_to(Point c1, Point c2, Point to) { return add({Op::Kind::CubicTo, c1, c2, to}); }
    // An arc of the circle around `center`, angles in radians, clockwise on screen from the x axis.
    Path& arc(Point center, float radius, float start_angle, float end_angle) {
        return add({Op::Kind::Arc, center, {radius, 0}, {start_angle, end_angle}});
    }
    Path& circle(Point center, float radius) { return add({Op::Kind::Circle, center, {radius, 0}, {}}); }
    Path& rectangle(Point top_left, Size size) {
        return add({Op::Kind::Rectangle, top_left, {size.width, size.height}, {}});
    }
    Path& close() { return add({Op::Kind::Close, {}, {}, {}}); }

    static Path make_circle(Point center, float radius) { return Path().circle(center, radius); }
    static Path make_line(Point from, Point to) { return Path().move_to(from).line_to(to); }
    static Path make_rectangle(Point top_left, Size size) { return Path().rectangle(top_left, size); }

    const std::vector<Op>& ops() const { return ops_; }
    bool operator==(const Path&) const = default;

  private:
    Path& add(Op op) {
        ops_.push_back(op);
        return *this;
    }
    std::vector<Op> ops_;
};

enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct Stroke {
    Color color = Color::black();
    float width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    bool operator==(const Stroke&) const = default;
};

// Text drawn at a point: the alignments say which part of the text's box sits on `position`.
struct FrameText {
    std::string content;
    Point position;
    Color color = Color::black();
    float size = 16;
    LineHeight line_height;
    Font font;
    Align align_x = Align::Start;
    Align align_y = Align::Start;
    bool operator==(const FrameText&) const = default;
};

namespace draw {
struct Fill {
    Path path;
    Color color;
    bool operator==(const Fill&) const = default;
};
struct StrokePath {
    Path path;
    Stroke stroke;
    bool operator==(const StrokePath&) const = default;
};
struct FillRect {
    Rectangle rect;
    Radius radius;
    Color color;
    bool operator==(const FillRect&) const = default;
};
struct Text {
    FrameText text;
    bool operator==(const Text&) const = default;
};
struct Svg {
    SvgHandle handle;
    Rectangle bounds;
    float opacity = 1;
    bool operator==(const Svg&) const = default;
};
struct Image {
    ImageHandle handle;
    Rectangle bounds;
    float opacity = 1;
    bool operator==(const Image&) const = default;
};
struct Save {
    bool operator==(const Save&) const = default;
};
struct Restore {
    bool operator==(const Restore&) const = default;
};
struct Translate {
    Point by;
    bool operator==(const Translate&) const = default;
};
struct Rotate {
    float radians = 0;
    bool operator==(const Rotate&) const = default;
};
struct Scale {
    float x = 1, y = 1;
    bool operator==(const Scale&) const = default;
};
struct Clip {
    Rectangle rect;
    bool operator==(const Clip&) const = default;
};
using Command =
    std::variant<Fill, StrokePath, FillRect, Text, Svg, Image, Save, Restore, Translate, Rotate, Scale, Clip>;
}  // namespace draw

// What a canvas program draws into: a list of commands the renderer replays. Two frames with
// equal commands look the same, so the renderer repaints only when the list changed.
class Frame {
  public:
    explicit Frame(Size size) : size_(size) {}

    Size size() const { return size_; }
    float width() const { return size_.width; }
    float height() const { return size_.height; }
    Point center() const { return {size_.width / 2, size_.height / 2}; }

    void fill(Path path, Color color) { push(draw::Fill{std::move(path), color}); }
    void stroke(Path path, Stroke stroke) { push(draw::StrokePath{std::move(path), stroke}); }
    void fill_rectangle(Point top_left, Size size, Color color) {
        push(draw::FillRect{{top_left.x, top_left.y, size.width, size.height}, {}, color});
    }
    void fill_rounded_rectangle(Rectangle rect, Radius radius, Color color) {
        push(draw::FillRect{rect, radius, color});
    }
    void fill_text(FrameText text) { push(draw::Text{std::move(text)}); }
    // The document is rendered once per pixel size and kept; a file that cannot be read draws nothing.
    void draw_svg(SvgHandle handle, Rectangle bounds, float opacity = 1) {
        push(draw::Svg{std::move(handle), bounds, opacity});
    }
    void draw_image(ImageHandle handle, Rectangle bounds, float opacity = 1) {
        push(draw::Image{std::move(handle), bounds, opacity});
    }

    // Transformations apply to everything drawn after them until the matching restore().
    void save() { push(draw::Save{}); }
    void restore() { push(draw::Restore{}); }
    void translate(Point by) { push(draw::Translate{by}); }
    void rotate(float radians) { push(draw::Rotate{radians}); }
    void scale(float x, float y) { push(draw::Scale{x, y}); }
    void clip(Rectangle rect) { push(draw::Clip{rect}); }
    template <class F>
    void with_save(F&& f) {
        save();
        f(*this);
        restore();
    }

    const std::vector<draw::Command>& commands() const { return commands_; }
    bool operator==(const Frame&) const = default;

  private:
    void push(draw::Command c) { commands_.push_back(std::move(c)); }
    Size size_;
    std::vector<draw::Command> commands_;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// A pointer event as a canvas program sees it. Positions are relative to the canvas; the window
// position is where the same point lies in the window (for drop-zone queries).
struct CanvasEvent {
    enum class Kind : std::uint8_t { Pressed, Released, Moved, Entered, Left };
    Kind kind = Kind::Moved;
    MouseButton button = MouseButton::Left;
    Point position;
    Point window_position;
    Size size;  // of the canvas

    bool inside() const { return Rectangle{0, 0, size.width, size.height}.contains(position); }
    bool operator==(const CanvasEvent&) const = default;
};

// The mouse cursor shown over a widget.
enum class Interaction : std::uint8_t { Idle, Pointer, Grab, Grabbing, Crosshair, Text, NotAllowed };

}  // namespace velmora::ui
