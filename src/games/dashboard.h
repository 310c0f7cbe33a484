#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/message.h"
#include "games/player_report.h"
#include "ui/element.h"

namespace velmora {

// What a chip's value stands for; it picks the value's colour.
enum class ChipKind : std::uint8_t { Win, Loss, Neutral, LowShare, Performance };

// A light-theme colour and its dark-theme partner.
struct ColorPair {
    ui::Color light;
    ui::Color dark;
    ui::Color pick(bool dark_theme) const { return dark_theme ? dark : light; }
};

ColorPair chip_value_colors(ChipKind kind);

// A label above its value, in a small card.
ui::Element<Message> report_chip(std::string label, std::string value, ChipKind kind, bool dark);

// A label with "W", "L" and "D" chips.
ui::Element<Message> report_wld_chips(std::string label, std::uint64_t wins, std::uint64_t losses,
                                      std::uint64_t draws, bool dark);

// A label with "{}W" and "{}L".
ui::Element<Message> report_wl_chips(std::string label, std::uint64_t wins, std::uint64_t losses, bool dark);

// "📅 Period: ..." of a report.
std::string report_period_text(const PlayerReport& report);

// The month label of the chart: "mm/yy" of "yyyy.mm", other texts as they are.
std::string chart_month_label(const std::string& month);

// One report's column.
ui::Element<Message> player_report_view(const PlayerReport& report, bool dark);

// The whole dashboard screen, below the toolbar.
ui::Element<Message> report_dashboard(const App& app);

}  // namespace velmora
