#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "runtime/shared.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/frame.h"
#include "ui/geometry.h"
#include "ui/handles.h"
#include "ui/style.h"

// The look of every widget kind, free of message types: shared by the typed element tree and the
// lowered node tree the renderer sees.
namespace velmora::ui {

// In the order of the alternatives of Element::Widget and Node::Widget.
enum class Kind : std::uint8_t {
    Text,
    Button,
    TextInput,
    PickList,
    Checkbox,
    Toggler,
    Radio,
    Slider,
    ProgressBar,
    Container,
    Row,
    Column,
    Stack,
    Scrollable,
    MouseArea,
    Space,
    Rule,
    Tooltip,
    Svg,
    Image,
    Canvas,
    VirtualList,
};

// What a text does with a line wider than its room: shows it as `wrap` says, shortens it to end in
// "…", or draws nothing. The last two keep to one line a line and let the layout narrow the text.
enum class Overflow : std::uint8_t { Show, Elide, Hide };

struct TextProps {
    std::string content;
    std::optional<float> size;  // absent: the window's default text size
    LineHeight line_height;
    std::optional<Color> color;  // absent: the text colour of the surroundings
    Font font;
    Length width, height;
    Align align_x = Align::Start, align_y = Align::Start;
    bool wrap = true;
    Overflow overflow = Overflow::Show;
    // The text is as wide as the widest of these and its content, so that changing between them
    // moves nothing beside it.
    std::vector<std::string> room_for;
    bool operator==(const TextProps&) const = default;
};

struct ButtonProps {
    Padding padding{5, 10};
    Length width, height;
    bool operator==(const ButtonProps&) const = default;
};

struct TextInputProps {
    std::string placeholder;
    runtime::Shared<std::string> value;  // shared: a pasted text can be megabytes
    Length width = Fill;
    Padding padding = 5;
    std::optional<float> size;
    LineHeight line_height;
    Font font;
    bool secure = false;
    bool operator==(const TextInputProps&) const = default;
};

struct PickListProps {
    std::vector<std::string> options;
    std::optional<std::size_t> selected;
    // The chosen value's label: the closed field shows it even when no option equals the value.
    std::optional<std::string> shown;
    std::string placeholder;
    Length width;
    Padding padding{5, 10};
    std::optional<float> text_size;
    Font font;
    bool operator==(const PickListProps&) const = default;
};

// Checkboxes, togglers and radio buttons: a mark and a label.
struct CheckProps {
    std::string label;
    bool checked = false;
    float size = 16;    // of the box, the circle or the toggler's height
    float spacing = 8;  // between the mark and the label
    std::optional<float> text_size;
    Font font;
    Length width;
    bool label_first = false;
    bool operator==(const CheckProps&) const = default;
};

struct SliderProps {
    double min = 0, max = 100, value = 0, step = 1;
    Length width = Fill;
    float height = 16;
    bool operator==(const SliderProps&) const = default;
};

struct ProgressBarProps {
    float min = 0, max = 1, value = 0;
    Length width = Fill;
    Length height = 30;
    bool operator==(const ProgressBarProps&) const = default;
};

struct ContainerProps {
    Padding padding;
    Length width, height;
    std::optional<float> max_width, max_height;
    Align align_x = Align::Start, align_y = Align::Start;
    bool clip = false;
    bool operator==(const ContainerProps&) const = default;
};

// Rows and columns; `align` places children across the main axis.
struct BoxProps {
    float spacing = 0;
    Padding padding;
    Length width, height;
    Align align = Align::Start;
    std::optional<float> max_width;
    bool operator==(const BoxProps&) const = default;
};

struct StackProps {
    Length width, height;
    bool operator==(const StackProps&) const = default;
};

enum class ScrollDirection : std::uint8_t { Vertical, Horizontal, Both };

struct ScrollableProps {
    ScrollDirection direction = ScrollDirection::Vertical;
    Length width, height;
    // The id of a descendant scrolled into view whenever it changes or moves within the content.
    std::string keep_in_view;
    float min_height = 0;  // when set, the height it asks for and keeps in a crowded column
    bool operator==(const ScrollableProps&) const = default;
};

struct MouseAreaProps {
    Interaction interaction = Interaction::Idle;
    bool operator==(const MouseAreaProps&) const = default;
};

struct SpaceProps {
    Length width, height;
    bool operator==(const SpaceProps&) const = default;
};

struct RuleProps {
    bool horizontal = true;
    float space = 1;  // the room the rule takes across its line
    bool operator==(const RuleProps&) const = default;
};

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

struct TooltipProps {
    TooltipPosition position = TooltipPosition::Top;
    float gap = 0;
    bool operator==(const TooltipProps&) const = default;
};

// How an image fills the box it is given.
enum class ContentFit : std::uint8_t { Contain, Cover, Fill, None, ScaleDown };

struct SvgProps {
    SvgHandle handle;
    Length width = Fill, height = Shrink;
    ContentFit fit = ContentFit::Contain;
    std::optional<Color> color;  // paints every visible pixel in this colour
    float opacity = 1;
    bool operator==(const SvgProps&) const = default;
};

struct ImageProps {
    ImageHandle handle;
    Length width, height;
    ContentFit fit = ContentFit::Contain;
    float opacity = 1;
    bool operator==(const ImageProps&) const = default;
};

// A column of `count` rows of one height, of which only the rows in view are built and mounted.
struct VirtualListProps {
    std::size_t count = 0;
    float row_height = 30;
    float spacing = 0;
    Length width = Fill, height = Fill;
    // A row scrolled into view whenever it becomes another row, the count changes or the list is
    // resized; none: the list stays where it is scrolled.
    std::optional<std::size_t> keep_in_view;
    float min_height = 0;  // when set, the height it asks for and keeps in a crowded column
    bool operator==(const VirtualListProps&) const = default;
};

struct CanvasProps {
    Length width = 100, height = 100;
    Interaction interaction = Interaction::Idle;
    bool operator==(const CanvasProps&) const = default;
};

// Widget payloads without messages, used as they are by both trees.
namespace node {

struct Text {
    TextProps props;
};
struct ProgressBar {
    ProgressBarProps props;
    ProgressBarStyleFn style;
};
struct Container {
    ContainerProps props;
    ContainerStyleFn style;
};
struct Row {
    BoxProps props;
};
struct Column {
    BoxProps props;
};
struct Stack {
    StackProps props;
};
struct Scrollable {
    ScrollableProps props;
    ScrollableStyleFn style;
};
struct Space {
    SpaceProps props;
};
struct Rule {
    RuleProps props;
    RuleStyleFn style;
};
// Children: the content, then the tip (shown as its text).
struct Tooltip {
    TooltipProps props;
    ContainerStyleFn style;
};
struct Svg {
    SvgProps props;
};
struct Image {
    ImageProps props;
};

}  // namespace node

}  // namespace velmora::ui
