#pragma once

#include <optional>
#include <string>

#include "settings/config.h"
#include "settings/enums.h"

namespace velmora {

// The settings tab: the texts of its boxes, its switches and the working settings copy.
struct SettingsPage {
    std::string engine_path_text;
    std::string pdf_pages_text;
    std::string puzzle_db_path_text;  // saved as `puzzle_db_location`
    std::string puzzle_count_text;
    std::string settings_status;
    bool settings_status_failed = false;  // the status tells of a save that failed
    TessaroConfig working_config;
    std::string book_path_text;  // saved as `trainer_book_path`
    std::string token_text;
    std::optional<std::string> pgn_path;
    float window_width = 1010.0f;
    float window_height = 680.0f;
    Language language = Language::English;           // texts of the tab and of the saved record
    Language selected_language = Language::English;  // shown by the language pick list
    bool maximized = false;
    bool play_sound = true;
    bool auto_load_next = true;
    bool flip_board = false;
    bool show_coordinates = false;
    PieceTheme piece_theme = PieceTheme::Tamsel;
    BoardTheme board_theme = BoardTheme::Blue;

    bool operator==(const SettingsPage&) const = default;
};

}  // namespace velmora
