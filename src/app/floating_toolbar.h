/*
 * Declares what the floating toolbar reads, what it can send, and the view function that joins the
 * two. ToolbarProps is a snapshot of the values the toolbar shows, compared member by member with
 * the defaulted ==. The toolbar_msg structs split into switches that carry their new value,
 * commands that carry nothing, the play side picked from the list, and the raw text of the
 * puzzle-number box. ToolbarMessage is the variant of all of them that every toolbar control
 * produces. The view reads only the props, so any state it should show must first be copied into
 * them.
 */
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "board/board_mode.h"
#include "puzzles/puzzles.h"
#include "settings/enums.h"

namespace velmora::ui {
// This forward declaration lets the header name the view's return type without including the ui
// headers.
template <class Msg>
class Element;  // ui/element.h, for the view
}  // namespace velmora::ui

namespace velmora {

// What the toolbar shows, built afresh for every view pass.
struct ToolbarProps {
    // The number box shows this text as it stands; nothing here parses it.
    std::string puzzle_number_text;
    // A value above 1 is what enables or reveals Takeback.
    std::size_t history_len = 1;  // positions in the game history, the start included
    // This is shown after the number box as " of N".
    std::size_t puzzle_count = 0;
    // This chooses between the Start and Stop engine buttons.
    bool engine_running = false;
    bool flip_board = false;
    bool show_coordinates = false;
    bool eval_bar = true;
    bool hints = true;
    bool training = true;
    bool course = true;
    bool panel = true;
    bool play_sound = true;
    bool auto_load_next = true;
    // In Analysis this swaps "Review Game" for "Analyzing...".
    bool reviewing = false;
    // In Analysis this adds the "Main Line" command at the end of the row.
    bool side_line_active = false;
    // This enables Prev; has_next likewise enables Next.
    bool has_previous = false;
    bool has_next = false;
    // This picks the Unfav caption over the Fav one.
    bool is_favourite = false;
    // Solving enables Go and Hint; Solving or Solved enables Redo and Fav.
    PuzzleStatus puzzle_state = PuzzleStatus::NoMorePuzzles;
    PlaySide play_side = PlaySide::BothSides;
    // This picks the second row's contents.
    BoardMode mode = BoardMode::Puzzle;
    // This theme's palette background colours the box, the labels, the separators and the border.
    BoardTheme board_theme = BoardTheme::Blue;

    bool operator==(const ToolbarProps&) const = default;
};

namespace toolbar_msg {

// Switches carry their new value.
struct Flip {
    bool value = false;
    bool operator==(const Flip&) const = default;
};
struct Coordinates {
    bool value = false;
    bool operator==(const Coordinates&) const = default;
};
struct EvalBar {
    bool value = false;
    bool operator==(const EvalBar&) const = default;
};
struct Hints {
    bool value = false;
    bool operator==(const Hints&) const = default;
};
struct Training {
    bool value = false;
    bool operator==(const Training&) const = default;
};
struct Course {
    bool value = false;
    bool operator==(const Course&) const = default;
};
struct Panel {
    bool value = false;
    bool operator==(const Panel&) const = default;
};
struct Sound {
    bool value = false;
    bool operator==(const Sound&) const = default;
};
struct AutoLoad {
    bool value = false;
    bool operator==(const AutoLoad&) const = default;
};
// The commands from here on carry no data; the message type alone names the press.
struct Report {
    bool operator==(const Report&) const = default;
};
struct PlaySideSelected {
    // This carries the side chosen in the play-side list.
    PlaySide side = PlaySide::BothSides;
    bool operator==(const PlaySideSelected&) const = default;
};
struct Reset {
    bool operator==(const Reset&) const = default;
};
struct StartEngine {
    bool operator==(const StartEngine&) const = default;
};
struct StopEngine {
    bool operator==(const StopEngine&) const = default;
};
struct Takeback {
    bool operator==(const Takeback&) const = default;
};
struct Prev {
    bool operator==(const Prev&) const = default;
};
struct Next {
    bool operator==(const Next&) const = default;
};
struct Redo {
    bool operator==(const Redo&) const = default;
};
struct Fav {
    bool operator==(const Fav&) const = default;
};
struct Hint {
    bool operator==(const Hint&) const = default;
};
struct Setup {
    bool operator==(const Setup&) const = default;
};
struct Review {
    bool operator==(const Review&) const = default;
};
struct MainLine {
    bool operator==(const MainLine&) const = default;
};
struct Go {
    bool operator==(const Go&) const = default;
};
struct PuzzleNumberChanged {
    // This carries the box's whole text after each edit, unvalidated.
    std::string text;
    bool operator==(const PuzzleNumberChanged&) const = default;
};

}  // namespace toolbar_msg

using ToolbarMessage =
    std::variant<toolbar_msg::Flip, toolbar_msg::Coordinates, toolbar_msg::EvalBar, toolbar_msg::Hints,
                 toolbar_msg::Training, toolbar_msg::Course, toolbar_msg::Panel, toolbar_msg::Sound,
                 toolbar_msg::AutoLoad, toolbar_msg::Report, toolbar_msg::PlaySideSelected,
                 toolbar_msg::Reset, toolbar_msg::StartEngine, toolbar_msg::StopEngine, toolbar_msg::Takeback,
                 toolbar_msg::Prev, toolbar_msg::Next, toolbar_msg::Redo, toolbar_msg::Fav, toolbar_msg::Hint,
                 toolbar_msg::Setup, toolbar_msg::Review, toolbar_msg::MainLine, toolbar_msg::Go,
                 toolbar_msg::PuzzleNumberChanged>;

// The two rows of commands and switches; reads nothing but the props.
ui::Element<ToolbarMessage> floating_toolbar_view(const ToolbarProps& props);

}  // namespace velmora
