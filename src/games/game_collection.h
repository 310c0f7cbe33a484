#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/message.h"
#include "chess/pgn.h"
#include "games/database_file.h"
#include "runtime/shared.h"

namespace velmora {

struct App;

// Games the line reader takes from a database file.
inline constexpr std::size_t kMaxFileGames = 2000;

// The database file line by line, each line ended with "\n" alone (a "\r" before the "\n" is
// dropped), up to but not including the first line of its 2001st game, games told apart as the
// parser splits them, with or without "[Event " tags. Lines that are not UTF-8 are read as Latin-1.
// Empty when the file cannot be opened; a read error or a stop request ends the text.
std::string read_pgn_file(const std::filesystem::path& path, std::stop_token stop = {});

// A scrambled game file, unscrambled; none when it cannot be read, is not UTF-8 then, or a stop
// request ended the reading.
std::optional<std::string> read_scrambled_games(const std::filesystem::path& path, std::stop_token stop = {});

// The whole file as UTF-8, lines that are not UTF-8 read as Latin-1; none when it cannot be read or
// a stop request ended the reading.
std::optional<std::string> read_pgn_text(const std::filesystem::path& path, std::stop_token stop = {});

// A path whose lower-cased text ends with ".dat" names a scrambled game file.
bool is_scrambled_games_path(std::string_view path);

// The text with every line ("\n" included) that is not valid UTF-8 read as Latin-1.
std::string utf8_lines(std::string text);

// Which reader a database load uses for files that are not scrambled: the line reader with its
// 2000-game cut at start and for a database chosen on the settings page, the whole file after Save.
enum class LoadVariant : std::uint8_t { AtStart, Chosen, AfterSave };

// The database file at `path` as a load with `variant` would read it now.
DatabaseFile database_file(std::string path, LoadVariant variant);

// The games of a database file (scrambled when its name ends in ".dat"); answers GamesLoaded with the
// file.
Task load_games_task(std::string path, LoadVariant variant);

// load_games_task, the collection taken from then on to be that file's.
Task load_database(App& app, std::string path, LoadVariant variant);

// The games of a PGN text; answers GamesLoaded.
Task parse_games_task(runtime::Shared<std::string> text);

// The native open dialog for a PGN file; answers PgnFileChosen.
Task pick_pgn_file();

// Installs a collection: the reference database and the browser's list, then the position refresh.
void set_pgn_games(App& app, runtime::Shared<std::vector<PgnGame>> games);
void set_pgn_games(App& app, std::vector<PgnGame> games);

// The handlers of the collection messages.
Task on_pgn_database_chosen(App& app, std::optional<std::string> path);
Task on_pgn_file_chosen(App& app, std::optional<std::string> path);
Task on_pgn_file_read(App& app, msg::PgnFileRead read);
Task on_games_loaded(App& app, msg::GamesLoaded loaded);
Task on_load_pgn_path(App& app);

// The settings' database after Save: loaded whole, unless the collection already holds that file
// as it is now.
Task on_settings_database(App& app, std::optional<std::string> path);

}  // namespace velmora
