#pragma once

#include <string>
#include <variant>

namespace velmora::runtime {

// Window and input events as the event listener sees them.
namespace event {

struct CloseRequested {
    bool operator==(const CloseRequested&) const = default;
};
struct Resized {
    float width = 0, height = 0;
    bool operator==(const Resized&) const = default;
};
struct Moved {
    float x = 0, y = 0;
    bool operator==(const Moved&) const = default;
};
struct Focused {
    bool operator==(const Focused&) const = default;
};
struct Unfocused {
    bool operator==(const Unfocused&) const = default;
};

enum class Key { Other, Left, Right, Up, Down, Escape, Enter, Space, Tab, Backspace, Delete, Home, End };
struct KeyPressed {
    Key key = Key::Other;
    std::string text;  // what the key types, if anything
    bool shift = false, control = false, alt = false;
    bool operator==(const KeyPressed&) const = default;
};
struct KeyReleased {
    Key key = Key::Other;
    bool operator==(const KeyReleased&) const = default;
};

enum class Button { Left, Right, Middle };
struct PointerMoved {
    float x = 0, y = 0;
    bool operator==(const PointerMoved&) const = default;
};
struct ButtonPressed {
    Button button = Button::Left;
    bool operator==(const ButtonPressed&) const = default;
};
struct ButtonReleased {
    Button button = Button::Left;
    bool operator==(const ButtonReleased&) const = default;
};

}  // namespace event

using Event = std::variant<event::CloseRequested, event::Resized, event::Moved, event::Focused,
                           event::Unfocused, event::KeyPressed, event::KeyReleased, event::PointerMoved,
                           event::ButtonPressed, event::ButtonReleased>;

// Whether a widget already consumed the event (a key typed into a focused text field).
enum class Capture { Ignored, Captured };

}  // namespace velmora::runtime
