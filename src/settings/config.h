#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/enums.h"

namespace velmora {

// Every persistent preference; settings.json writes the fields in this order. The initialisers are
// the defaults, except `puzzle_db_location`, whose default depends on the data folder
// (see default_settings).
struct TessaroConfig {
    std::optional<std::string> engine_path;
    std::optional<std::string> pgn_database_path;
    std::string engine_limit = "depth 40";
    float window_width = 1010.0f;
    float window_height = 680.0f;
    bool maximized = false;
    std::string puzzle_db_location;
    PieceTheme piece_theme = PieceTheme::Tamsel;
    std::uint64_t search_results_limit = 5000;
    bool play_sound = true;
    bool auto_load_next = true;
    bool flip_board = false;
    bool show_coordinates = false;
    BoardTheme board_theme = BoardTheme::Blue;
    Language lang = Language::English;
    std::int32_t export_pgs = 50;
    std::int32_t last_min_rating = 0;
    std::int32_t last_max_rating = 4500;
    std::int32_t last_min_popularity = 0;
    PuzzleTheme last_theme = PuzzleTheme::All;
    OpeningFamily last_opening = OpeningFamily::Any;
    Variation last_variation;
    std::optional<OpeningSide> last_opening_side = OpeningSide::Any;
    std::optional<std::string> trainer_book_path;
    std::string lichess_api_token;

    bool operator==(const TessaroConfig&) const = default;
};

// The default record; `puzzle_db_location` is the data folder's "lichess_db_puzzle.csv".
TessaroConfig default_settings();

// data_file_path("settings.json").
std::filesystem::path settings_file_path();

// The record in a settings file's text, or nothing when any rule of the format rejects it.
std::optional<TessaroConfig> parse_settings(std::string_view text);

// The exact bytes settings.json holds for `config`.
std::string settings_json(const TessaroConfig& config);

// settings.json read and parsed; nothing when it cannot be read or is rejected.
std::optional<TessaroConfig> read_settings_file();

enum class SettingsWriteStatus { Written, CreateFailed, WriteFailed };

struct SettingsWriteResult {
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    std::string error;  // system error text when not written
};

// Replaces settings.json atomically (a temporary file in the data folder, then a rename) with mode
// 0600, since it holds the Lichess token. On failure the previous file is left as it was.
SettingsWriteResult write_settings_file(const TessaroConfig& config);

// settings.json, or the defaults: a missing file is created with them; a file that is unreadable
// or rejected is left alone. Never fails.
TessaroConfig load_settings();

// write_settings_file; a failed creation is silent, a failed write prints
// "Error saving config: <error>" on stderr.
void save_settings(const TessaroConfig& config);

// load_settings, then the window size and maximized flag replaced and the file written back;
// silent on every failure.
void save_window_settings(float window_width, float window_height, bool maximized);

// The process-wide settings, loaded once (thread-safe) on first use and never reloaded.
const TessaroConfig& settings();

}  // namespace velmora
