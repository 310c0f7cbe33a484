#pragma once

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
ui::ContainerStyle report_card(const ui::Theme&);
ui::ContainerStyle report_card_style(const ui::Theme&);  // the dashboard's chips and cards
ui::ContainerStyle panel_card(const ui::Theme&);
ui::ContainerStyle game_browser_card(const ui::Theme&);
ui::ContainerStyle light_card(const ui::Theme&);
ui::ContainerStyle wdl_win_segment(const ui::Theme&);
ui::ContainerStyle wdl_draw_segment(const ui::Theme&);
ui::ContainerStyle wdl_loss_segment(const ui::Theme&);

// Buttons.
ui::ButtonStyle install_button(const ui::Theme&, ui::Status);
ui::ButtonStyle report_button(const ui::Theme&, ui::Status);
ui::ButtonStyle close_dashboard_button(const ui::Theme&, ui::Status);
ui::ButtonStyle blue_button(const ui::Theme&, ui::Status);
ui::ButtonStyle green_button(const ui::Theme&, ui::Status);
ui::ButtonStyle themed_button(const ui::Theme&, ui::Status);
ui::ButtonStyle plain_button(const ui::Theme&, ui::Status);

// Pick lists.
ui::PickListStyle pick_list_field(const ui::Theme&, ui::Status);
ui::MenuStyle pick_list_menu(const ui::Theme&);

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
