#pragma once

#include <cstddef>

#include "ui/style.h"
#include "ui/theme.h"

// The program's named widget styles; views attach them by name.
namespace velmora::styles {

// Containers.
ui::ContainerStyle engine_dialog_page(const ui::Theme&);
ui::ContainerStyle engine_dialog_card(const ui::Theme&);
ui::ContainerStyle error_box(const ui::Theme&);
ui::ContainerStyle update_card(const ui::Theme&);
ui::ContainerStyle update_backdrop(const ui::Theme&);
ui::ContainerStyle report_background(const ui::Theme&);
ui::ContainerStyle report_text(const ui::Theme&);
ui::ContainerStyle report_card(const ui::Theme&);
ui::ContainerStyle report_card_style(const ui::Theme&);  // the dashboard's chips and cards
ui::ContainerStyle panel_card(const ui::Theme&);
ui::ContainerStyle game_browser_card(const ui::Theme&);
ui::ContainerStyle game_row(const ui::Theme&);
ui::ContainerStyle light_card(const ui::Theme&);
ui::ContainerStyle info_card_blue(const ui::Theme&);
ui::ContainerStyle info_card_green(const ui::Theme&);
ui::ContainerStyle wdl_win_segment(const ui::Theme&);
ui::ContainerStyle wdl_draw_segment(const ui::Theme&);
ui::ContainerStyle wdl_loss_segment(const ui::Theme&);

// Buttons.
ui::ButtonStyle install_button(const ui::Theme&, ui::Status);
ui::ButtonStyle report_button(const ui::Theme&, ui::Status);
ui::ButtonStyle close_dashboard_button(const ui::Theme&, ui::Status);
ui::ButtonStyle blue_button(const ui::Theme&, ui::Status);
ui::ButtonStyle green_button(const ui::Theme&, ui::Status);
ui::ButtonStyle navy_button(const ui::Theme&, ui::Status);
ui::ButtonStyle teal_button(const ui::Theme&, ui::Status);
ui::ButtonStyle themed_button(const ui::Theme&, ui::Status);
ui::ButtonStyle light_panel_style(const ui::Theme&, ui::Status);
ui::ButtonStyle plain_button(const ui::Theme&, ui::Status);
// A cell of the notation list: White's form marks its cell when count == index + 1, Black's when
// count == index + 2; the text takes the move's class colour.
ui::ButtonStyleFn move_cell_button(bool black_cell, std::size_t count, std::size_t index, ui::Color text);

// Pick lists.
ui::PickListStyle pick_list_field(const ui::Theme&, ui::Status);
ui::MenuStyle pick_list_menu(const ui::Theme&);

// The report's accent text: orange when highlighted, else by the theme's brightness.
ui::Color report_accent_text(const ui::Theme&, bool highlight);

// What text needs against what lies behind it to be read.
inline constexpr float kTextContrast = 4.5f;
// Status lines, what an action did: `c` (a failure in red, a success in green, a wait in the
// service's colour) moved just far enough from `behind` to read.
ui::Color status_text(ui::Color c, ui::Color behind);
ui::Color failure_text(ui::Color behind);
ui::Color success_text(ui::Color behind);
// The colour a container of `style` shows where it lies over `below`.
ui::Color seen_through(const ui::ContainerStyle& style, ui::Color below);

}  // namespace velmora::styles
