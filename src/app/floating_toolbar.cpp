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

Element separator() {
    return text(" | ").size(14).color(ui::rgb(0.4f, 0.4f, 0.4f));
}

Element label(const char* content, Color color) {
    return text(content).size(11).color(color);
}

ui::Button<ToolbarMessage> command(std::string caption, std::optional<ToolbarMessage> message) {
    return button(text(std::move(caption)).size(kButtonText).line_height(1.3f))
        .padding(4, 12)
        .on_press_maybe(std::move(message));
}

template <class M>
Element toggle(const char* caption, bool on) {
    return toggler(caption, on)
        .size(15)
        .spacing(8)
        .text_size(kButtonText)
        .on_toggle([](bool value) -> ToolbarMessage { return M{value}; });
}

Element engine_button(const ToolbarProps& p) {
    if (p.engine_running) {
        return command("⏹ Stop Engine", tm::StopEngine{}).style([](const ui::Theme& t, ui::Status s) {
            auto style = ui::defaults::button_danger(t, s);
            style.text_color = Color::white();
            return style;
        });
    }
    return command("▶ Start Engine", tm::StartEngine{});
}

Element play_side_list(const ToolbarProps& p) {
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
    return command("⬅ Takeback", when<tm::Takeback>(enabled));
}

Element puzzle_row(const ToolbarProps& p, Color label_color) {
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
    return row({label("PUZZLE:", label_color), engine_button(p), separator(),
                command("⏮ Prev", when<tm::Prev>(p.has_previous)),
                command("⏭ Next", when<tm::Next>(p.has_next)), command("🔁 Redo", when<tm::Redo>(active)),
                command(p.is_favourite ? "⭐ Unfav" : "☆ Fav", when<tm::Fav>(active)),
                command("💡 Hint", when<tm::Hint>(solving)), separator(), std::move(number)})
        .spacing(8)
        .align_y(ui::Align::Center);
}

Element mode_row(const ToolbarProps& p, Color label_color) {
    const bool moved = p.history_len > 1;
    switch (p.mode) {
        case BoardMode::Puzzle:
            return puzzle_row(p, label_color);
        case BoardMode::Analysis: {
            auto r = row({label("ANALYSIS:", label_color), command("🔄 Reset", tm::Reset{})});
            if (moved) r.push(takeback(true));
            r.push(command(p.reviewing ? "⏳ Analyzing..." : "🤖 Review Game", tm::Review{}));
            if (p.side_line_active) r.push(command("📌 Main Line", tm::MainLine{}));
            r.push(separator());
            r.push(engine_button(p));
            return std::move(r).spacing(8).align_y(ui::Align::Center);
        }
        case BoardMode::VsEngine:
        case BoardMode::PlayAlongPgn:
            return row({label("GAME:", label_color), play_side_list(p), command("🔄 Reset", tm::Reset{}),
                        takeback(moved), separator(), engine_button(p)})
                .spacing(8)
                .align_y(ui::Align::Center);
        case BoardMode::OpeningTrainer: {
            auto r = row({label("COURSE:", label_color), play_side_list(p), command("🔄 Reset", tm::Reset{})});
            if (moved) r.push(takeback(true));
            r.push(separator());
            r.push(engine_button(p));
            return std::move(r).spacing(8).align_y(ui::Align::Center);
        }
    }
    return row();
}

// Tighter than the switches' own spacing would suggest, so the row fits a window of 1010 pixels; the
// separators bring their own spaces.
constexpr float kGroupSpacing = 6;
constexpr float kSwitchSpacing = 6;

Element first_row(const ToolbarProps& p) {
    return row({row({command("⚙ Setup", tm::Setup{}), command("📊 Report", tm::Report{})}).spacing(6),
                separator(),
                row({toggle<tm::Flip>("Flip", p.flip_board),
                     toggle<tm::Coordinates>("Coordinates", p.show_coordinates),
                     toggle<tm::Panel>("Panel", p.panel), toggle<tm::Sound>("Sound", p.play_sound)})
                    .spacing(kSwitchSpacing),
                separator(),
                row({toggle<tm::Training>("Training", p.training), toggle<tm::Course>("Course", p.course),
                     toggle<tm::AutoLoad>("Auto Load", p.auto_load_next)})
                    .spacing(kSwitchSpacing),
                separator(),
                row({toggle<tm::EvalBar>("Eval Bar", p.eval_bar), toggle<tm::Hints>("Hints", p.hints)})
                    .spacing(kSwitchSpacing)})
        .spacing(kGroupSpacing)
        .align_y(ui::Align::Center);
}

}  // namespace

ui::Element<ToolbarMessage> floating_toolbar_view(const ToolbarProps& p) {
    const Color background = theme_palette(p.board_theme).background;
    const Color label_color = background.r > 0.5f && background.g > 0.5f ? Color::black() : Color::white();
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
