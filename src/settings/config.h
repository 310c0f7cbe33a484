#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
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

struct ParsedSettings {
    TessaroConfig config;
    bool damaged = false;  // something the text holds could not be taken
};

// The record in a settings file's text, as far as it reads. A UTF-8 byte order mark is skipped. Each
// value that does not read (a wrong type, a number out of range, an unknown name, a key given twice)
// falls back to its default alone, and so does every value after a syntax error; those make the
// text damaged. A missing key takes its default (a missing `last_opening_side` means no side
// filter) and unknown keys are skipped, which damages nothing. A stop request ends the reading.
ParsedSettings parse_settings(std::string_view text, std::stop_token stop = {});

// The exact bytes settings.json holds for `config`.
std::string settings_json(const TessaroConfig& config);

enum class SettingsFileState : std::uint8_t {
    Read,        // every value it holds was taken
    Missing,     // there is none
    Damaged,     // it was read but not all of it could be taken (see parse_settings)
    Unreadable,  // it exists but was not read: no access, not a plain file, over 1 MiB, a read
                 // error, a stop request. Such a file is never replaced.
};

struct SettingsFile {
    TessaroConfig config;  // what the file holds, the defaults for what it does not
    SettingsFileState state = SettingsFileState::Missing;
    std::string text;  // the bytes of a damaged file
};

// settings.json read and parsed; writes nothing.
SettingsFile read_settings_file(std::stop_token stop = {});

enum class SettingsWriteStatus {
    Written,
    CreateFailed,
    WriteFailed,
    NotReplaced,  // the file could not be read, or was damaged and could not be copied aside
};

struct SettingsWriteResult {
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    std::string error;   // why it was not written
    int error_code = 0;  // the errno of a failed creation or write
};

// The one writer of settings.json. Reads the file as it stands, lets `change` edit the record it
// holds, and replaces the file whole (a temporary file in the data folder, then a rename) with mode
// 0600, since it holds the Lichess token. A damaged file is first copied to settings.json.bad. On
// failure the previous file is left as it was. Writers in this process take turns.
SettingsWriteResult update_settings_file(const std::function<void(TessaroConfig&)>& change);

// update_settings_file with every value replaced by `config`.
SettingsWriteResult write_settings_file(const TessaroConfig& config);

// settings.json as far as it reads; a missing file is created with the defaults, any other is left
// alone. Never fails.
TessaroConfig load_settings(std::stop_token stop = {});

// write_settings_file; a failed creation is silent, any other failure prints
// "Error saving config: <error>" on stderr.
void save_settings(const TessaroConfig& config);

// update_settings_file with `change`; failures are reported as save_settings reports them.
void change_settings(const std::function<void(TessaroConfig&)>& change);

// The window size and maximized flag written into the file as it stands; silent on every failure.
void save_window_settings(float window_width, float window_height, bool maximized);

// What the player is told at start about the settings file.
enum class SettingsNotice : std::uint8_t {
    None,
    KeptAsBad,   // it was damaged: a copy is kept as settings.json.bad
    Unreadable,  // it could not be read (or copied aside), so it is left as it is and never replaced
};

// At start: copies a damaged settings.json to settings.json.bad at once and says what to tell.
SettingsNotice check_settings_file();

// The process-wide settings, loaded once (thread-safe) on first use and never reloaded.
const TessaroConfig& settings();

}  // namespace velmora
