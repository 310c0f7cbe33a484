#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "openings/explorer_client.h"
#include "openings/lichess_book.h"

namespace velmora {

// A job that fetches the position from the explorer and delivers `ExplorerLoaded` with the answer
// or the error's text.
Task fetch_explorer_task(std::string fen, const ExplorerHosts& hosts = {});
// Delivers `ExplorerLoaded` with an answer already at hand.
Task cached_explorer_task(std::string fen, LichessBookResponse answer);

// The job that reads megadatabase.json off the GUI thread and delivers `ExplorerCacheRead`; until
// then the cache holds only the answers that arrive meanwhile.
Task read_explorer_cache(App& app);

// The file's answers join the cache under those that arrived meanwhile; an explorer request that
// waited for them is answered now.
Task on_explorer_cache_read(App& app, msg::ExplorerCacheRead read, const ExplorerHosts& hosts = {});

// In analysis and stored-game mode: the current position's answer from the cache, else a fetch. While
// the cache file is still being read, a position it lacks waits for the read.
Task refresh_explorer(App& app, const ExplorerHosts& hosts = {});

// A late answer (another position, or a mode that does not ask the explorer) only joins the cache.
// For the current position an error falls back to the loaded games without a word; an answer joins
// the cache, fills the explorer lists and the opening label, and starts the cache rewrite followed
// by a crawler. Then, in stored-game mode on the side the user does not play, the stored game's next
// move.
Task on_explorer_loaded(App& app, msg::ExplorerLoaded loaded, const ExplorerHosts& hosts = {});

// What an answer for the board's position shows: the explorer rows, arrows, master games and best
// move, and the answer's opening name as the label when it has one.
void show_explorer_answer(App& app, const LichessBookResponse& answer);

// A top game's player as the master-game list names it: "Unknown" when the answer has none.
std::string master_player_name(const std::optional<LichessPlayer>& player);

// A crawled answer joins the cache (the crawler has already stored it in the file).
void on_explorer_crawled(App& app, msg::ExplorerCrawled crawled);

// Flips the online explorer, refills the lists and asks for the explorer again (on) or for the
// stored game's next move (off).
Task toggle_explorer(App& app);

inline constexpr std::string_view kDownloadingMasterGame = "Downloading Master Game...";

// A master game: "Downloading Master Game..." and the download, which delivers `MasterGameFetched`
// with the game's player labels and what it was opened from. A game of the loaded list: its labels,
// the analysis mode and the Notation page.
Task open_game(App& app, const msg::OpenGame& open, const ExplorerHosts& hosts = {});

// On a thread of its own: adds the cache to megadatabase.json, then crawls from `fen`, delivering
// `ExplorerCrawled` for each answer it fetches.
Task store_and_crawl_task(runtime::Shared<ExplorerCache> cache, std::string fen,
                          const ExplorerHosts& hosts = {});

}  // namespace velmora
