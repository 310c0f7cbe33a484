#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "openings/explorer_client.h"
#include "openings/lichess_book.h"

namespace velmora {

// Rows, arrows and master games an answer shows at most; a real answer has a dozen or two moves.
inline constexpr std::size_t kExplorerShownMoves = 50;
inline constexpr std::size_t kExplorerShownGames = 50;

// The cache file is written this long after the last new answer, and no later than the longest
// after the oldest one it lacks (so a crash loses no more); and once at close.
inline constexpr std::chrono::seconds kCacheWriteDelay{2};
inline constexpr std::chrono::seconds kCacheWriteLongest{10};

// A job that fetches the position from the explorer with the Lichess `token` and delivers
// `ExplorerLoaded` with the answer or the failure, naming `request`.
Task fetch_explorer_task(std::string fen, std::uint64_t request, std::string token,
                         const ExplorerHosts& hosts = {});
// Delivers `ExplorerLoaded` with an answer already at hand (request 0).
Task cached_explorer_task(std::string fen, LichessBookResponse answer);

// The job that reads megadatabase.json off the GUI thread and delivers `ExplorerCacheRead`; until
// then the cache holds only the answers that arrive meanwhile.
Task read_explorer_cache(App& app);

// The file's answers join the cache under those that arrived meanwhile; an explorer request that
// waited for them is answered now.
Task on_explorer_cache_read(App& app, msg::ExplorerCacheRead read, const ExplorerHosts& hosts = {});

// In analysis and stored-game mode with the online explorer on: the current position's answer from
// the cache, else the position waits for the one request the explorer is asked at a time (it goes
// before the crawler's). While the cache file is still being read, a position it lacks waits for the
// read.
Task refresh_explorer(App& app, const ExplorerHosts& hosts = {});

// A late answer (another position, or a mode that does not ask the explorer) only joins the cache.
// For the current position a failure falls back to the loaded games and is told on the Reference DB
// page; an answer joins the cache, fills the explorer lists and the opening label, and starts a
// crawl from the position. A 429 stops every request for the time it asks. Then the next request
// goes out and, in stored-game mode on the side the user does not play, the stored game's next move
// is played.
Task on_explorer_loaded(App& app, msg::ExplorerLoaded loaded, const ExplorerHosts& hosts = {});

// A pause or the quiet after a 429 ended: the next request goes out.
Task on_explorer_wake(App& app, const ExplorerHosts& hosts = {});

// What an answer for the board's position shows: the explorer rows, arrows, master games (each at
// most as many as shown) and best move, and the answer's opening name as the label when it has one.
void show_explorer_answer(App& app, const LichessBookResponse& answer);

// A top game's player as the master-game list names it: "Unknown" when the answer has none.
std::string master_player_name(const std::optional<LichessPlayer>& player);

// Flips the online explorer, refills the lists and asks for the explorer again (on) or for the
// stored game's next move (off).
Task toggle_explorer(App& app);

// What the Reference DB page tells of the explorer for the board's position: the line of a failed
// request, or while its request is out (or waits for its turn) that one is; nothing otherwise.
std::string explorer_failure_shown(const App& app);
bool explorer_waiting_shown(const App& app);

// The cache file's coalesced writes: the timer's end, and a write's end.
Task on_explorer_store_due(App& app);
Task on_explorer_cache_stored(App& app, msg::ExplorerCacheStored stored);
// At close: the answers the file lacks are written now (waiting at most a second for the lock).
void flush_explorer_cache(App& app);

inline constexpr std::string_view kDownloadingMasterGame = "Downloading Master Game...";

// A master game: "Downloading Master Game..." and the download, which delivers `MasterGameFetched`
// with the game's player labels and what it was opened from. A game of the loaded list: its labels,
// the analysis mode and the Notation page.
Task open_game(App& app, const msg::OpenGame& open, const ExplorerHosts& hosts = {});

// The explorer's messages handled with `hosts` (for a test's or benchmark's server); nothing for
// any other message.
std::optional<Task> explorer_update(App& app, Message& m, const ExplorerHosts& hosts);

}  // namespace velmora
