#pragma once

#include "app/app.h"
#include "app/message.h"
#include "puzzles/search_tab.h"

namespace velmora {

// The search tab's messages. Search makes the filters the last used ones, in `settings` (the settings
// in force) and in settings.json, and returns the search job for the result limit in force; every
// other message only changes the tab.
Task search_tab_update(SearchTabState& tab, TessaroConfig& settings, SearchTabMessage message);

// The counters of the running search.
void on_search_progress(SearchTabState& tab, const msg::SearchProgress& progress);

// The end of a search: a list of puzzles replaces `puzzles` and its first puzzle starts; no list or
// an empty one keeps the old list and shows "no_puzzle_found".
Task on_search_finished(App& app, msg::SearchFinished finished);

}  // namespace velmora
