/*
 * Builds the floating toolbar from ToolbarProps alone. It has two rows: the first holds Setup and
 * Report and the switches, split by separators, and the second is chosen by the board mode. A
 * command is disabled by giving its button no message, which is what `when` does for a false
 * condition. A caption that changes in place keeps room for all its alternatives, and a takeback
 * not yet offered is replaced by an empty room of the same size, so the neighbouring controls do
 * not shift. All colours are derived from the background of the board theme's palette.
 */
#include "app/floating_toolbar.h"

#include <fmt/format.h>

#include "app/theme.h"
#include "ui/ui.h"

namespace velmora {

namespace {

VELMORA_UI_WIDGETS(ToolbarMessage)

using ui::Color;
namespace tm = toolbar_msg;

constexpr float kButtonText = 12;
// The grey is adjusted by ui::contrasting until it reaches kSignContrast against the theme
// background.
constexpr Color kSeparatorGrey = ui::rgb(0.4f, 0.4f, 0.4f);
// What a thin sign needs against the toolbar's background to be seen.
constexpr float kSignContrast = 3.0f;

// The start/stop, review/analyzing and fav/unfav captions are passed as each other's room lists,
// so editing one caption changes the width its partner reserves.
constexpr const char* kStartEngine = "▶ Start Engine";
constexpr const char* kStopEngine = "⏹ Stop Engine";
constexpr const char* kReviewGame = "🤖 Review Game";
constexpr const char* kAnalyzing = "⏳ Analyzing...";
constexpr const char* kTakeback = "⬅ Takeback";
constexpr const char* kFavourite = "☆ Fav";
constexpr const char* kUnfavourite = "⭐ Unfav";

Element separator(const ToolbarProps& p) {
    const Color background = theme_palette(p.board_theme).background;
    return text(" | ").size(14).color(ui::contrasting(kSeparatorGrey, background, kSignContrast));
}

Element label(const char* content, Color color) {
    return text(content).size(11).color(color);
}

// A control whose caption changes keeps room for the widest of `captions`, so nothing beside it moves.
ui::Button<ToolbarMessage> command(std::string caption, std::optional<ToolbarMessage> message,
                                   std::vector<std::string> captions = {}) {
    // A nullopt message leaves the button with nothing to send when pressed.
    return button(text(std::move(caption))
                      .size(kButtonText)
                      .line_height(1.3f)
                      .room_for(std::move(captions))
                      .align_x(ui::Align::Center))
        .padding(4, 12)
        .on_press_maybe(std::move(message));
}

// The room a command's button takes, left empty while the command is absent.
Element room_of(const char* caption) {
    // This matches command's text size, line height and padding, so the empty room is as large as
    // the button it stands for; change the two together.
    return container(text("").size(kButtonText).line_height(1.3f).room_for({caption})).padding(4, 12);
}

template <class M>
Element toggle(const char* caption, bool on) {
    // Each switch sends its own message type M carrying the new value.
    return toggler(caption, on)
        .size(15)
        .spacing(8)
        .text_size(kButtonText)
        .on_toggle([](bool value) -> ToolbarMessage { return M{value}; });
}

Element engine_button(const ToolbarProps& p) {
    // While the engine runs, the stop button gets the danger style with white text, and it
    // reserves the start caption's width.
    if (p.engine_running) {
        return command(kStopEngine, tm::StopEngine{}, {kStartEngine})
            .style([](const ui::Theme& t, ui::Status s) {
                auto style = ui::defaults::button_danger(t, s);
                style.text_color = Color::white();
                return style;
            });
    }
    return command(kStartEngine, tm::StartEngine{}, {kStopEngine});
}

Element play_side_list(const ToolbarProps& p) {
    // pick_list is given its own vector copy of all play sides.
    std::vector<PlaySide> sides(all_play_sides().begin(), all_play_sides().end());
    return pick_list(
               sides, p.play_side, [](PlaySide s) -> ToolbarMessage { return tm::PlaySideSelected{s}; },
               [](PlaySide s) { return std::string(display_text(s)); })
        .text_size(13)
        .padding(4, 8)
        .id("play-side");
}

template <class M>
std::optional<ToolbarMessage> when(bool enabled) {
    return enabled ? std::optional<ToolbarMessage>(M{}) : std::nullopt;
}

Element takeback(bool enabled) {
    return command(kTakeback, when<tm::Takeback>(enabled));
}

// Present only once a move was made; until then its room stays empty.
Element takeback_if(bool moved) {
    return moved ? takeback(true) : room_of(kTakeback);
}

Element puzzle_row(const ToolbarProps& p, Color label_color) {
    // Go and Hint work only while solving; Redo and Fav also work once the puzzle is solved.
    const bool solving = p.puzzle_state == PuzzleStatus::Solving;
    const bool active = solving || p.puzzle_state == PuzzleStatus::Solved;
    auto number = row({text("Puzzle ").size(kButtonText).color(label_color),
                       text_input("", p.puzzle_number_text)
                           .on_input([](std::string t) -> ToolbarMessage {
                               return tm::PuzzleNumberChanged{std::move(t)};
                           })
                           .width(50)
                           .padding(3)
                           .size(kButtonText)
                           .id("puzzle-number"),
                       text(fmt::format(" of {}", p.puzzle_count)).size(kButtonText).color(label_color),
                       button(text("Go").size(kButtonText).line_height(1.3f))
                           .padding(3, 10)
                           .on_press_maybe(when<tm::Go>(solving))})
                      .spacing(6)
                      .align_y(ui::Align::Center);
    return row({label("PUZZLE:", label_color), engine_button(p), separator(p),
                command("⏮ Prev", when<tm::Prev>(p.has_previous)),
                command("⏭ Next", when<tm::Next>(p.has_next)), command("🔁 Redo", when<tm::Redo>(active)),
                command(p.is_favourite ? kUnfavourite : kFavourite, when<tm::Fav>(active),
                        {kFavourite, kUnfavourite}),
                command("💡 Hint", when<tm::Hint>(solving)), separator(p), std::move(number)})
        .spacing(8)
        .align_y(ui::Align::Center);
}

Element mode_row(const ToolbarProps& p, Color label_color) {
    // history_len counts the start position, so 1 means no move yet. In that case Analysis and
    // Course show an empty takeback room, while the game modes show a disabled Takeback.
    const bool moved = p.history_len > 1;
    switch (p.mode) {
        case BoardMode::Puzzle:
            return puzzle_row(p, label_color);
        case BoardMode::Analysis: {
            // "📌 Main Line" comes and goes at the end, where it moves nothing.
            auto r =
                row({label("ANALYSIS:", label_color), command("🔄 Reset", tm::Reset{}), takeback_if(moved),
                     command(p.reviewing ? kAnalyzing : kReviewGame, tm::Review{}, {kReviewGame, kAnalyzing}),
                     separator(p), engine_button(p)});
            // This is appended last, so its coming and going moves no other control.
            if (p.side_line_active) r.push(command("📌 Main Line", tm::MainLine{}));
            return std::move(r).spacing(8).align_y(ui::Align::Center);
        }
        case BoardMode::VsEngine:
        // VsEngine and PlayAlongPgn share one row, where Takeback is always shown but enabled only
        // after a move.
        case BoardMode::PlayAlongPgn:
            return row({label("GAME:", label_color), play_side_list(p), command("🔄 Reset", tm::Reset{}),
                        takeback(moved), separator(p), engine_button(p)})
                .spacing(8)
                .align_y(ui::Align::Center);
        case BoardMode::OpeningTrainer:
            return row({label("COURSE:", label_color), play_side_list(p), command("🔄 Reset", tm::Reset{}),
                        takeback_if(moved), separator(p), engine_button(p)})
                .spacing(8)
                .align_y(ui::Align::Center);
    }
    // This is reached only for a mode value outside the enumerators.
    return row();
}

// Tighter than the switches' own spacing would suggest, so the row fits a window of 1010 pixels; the
// separators bring their own spaces.
constexpr float kGroupSpacing = 6;
constexpr float kSwitchSpacing = 6;

Element first_row(const ToolbarProps& p) {
    // The Setup/Report pair keeps its own spacing of 6; the switch groups use kSwitchSpacing.
    return row({row({command("⚙ Setup", tm::Setup{}), command("📊 Report", tm::Report{})}).spacing(6),
                separator(p),
                row({toggle<tm::Flip>("Flip", p.flip_board),
                     toggle<tm::Coordinates>("Coordinates", p.show_coordinates),
                     toggle<tm::Panel>("Panel", p.panel), toggle<tm::Sound>("Sound", p.play_sound)})
                    .spacing(kSwitchSpacing),
                separator(p),
                row({toggle<tm::Training>("Training", p.training), toggle<tm::Course>("Course", p.course),
                     toggle<tm::AutoLoad>("Auto Load", p.auto_load_next)})
                    .spacing(kSwitchSpacing),
                separator(p),
                row({toggle<tm::EvalBar>("Eval Bar", p.eval_bar), toggle<tm::Hints>("Hints", p.hints)})
                    .spacing(kSwitchSpacing)})
        .spacing(kGroupSpacing)
        .align_y(ui::Align::Center);
}

}  // namespace

ui::Element<ToolbarMessage> floating_toolbar_view(const ToolbarProps& p) {
    const Color background = theme_palette(p.board_theme).background;
    // Labels turn black only when both red and green exceed 0.5; otherwise they are white.
    const Color label_color = background.r > 0.5f && background.g > 0.5f ? Color::black() : Color::white();
    // Dark means the channel average is below 0.5. For example, background (0.2, 0.3, 0.4)
    // averages 0.3, which gives white box text, a 0.3 grey border and, since red is not above 0.5,
    // white labels.
    const bool dark = (background.r + background.g + background.b) / 3 < 0.5f;
    const Color box_text = dark ? Color::white() : Color::black();
    const float grey = dark ? 0.3f : 0.7f;
    return container(column({first_row(p), mode_row(p, label_color)}).spacing(10))
        .padding(8, 14)
        .style([=](const ui::Theme&) {
            return ui::ContainerStyle{box_text, background, ui::Border{ui::rgb(grey, grey, grey), 1, 8}, {}};
        });
}

}  // namespace velmora
