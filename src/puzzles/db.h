#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "puzzles/puzzles.h"
#include "puzzles/search_tab.h"

struct sqlite3;

namespace velmora {

struct SqliteClose {
    void operator()(sqlite3* db) const;
};
// An open connection to the favourites database; closed when it goes.
using FavoritesDb = std::unique_ptr<sqlite3, SqliteClose>;

// tzq.db in the data folder, first copied from the template tzq.db of the working folder when the data
// folder has none; null (the error printed, and its SQLite code put in `error`) when it cannot be opened.
FavoritesDb establish_favorites_db(int* error = nullptr);

// data_file_path("tzq.db").
std::filesystem::path favorites_db_path();

// What an SQLite result code (extended or not) means for the player.
FavoritesProblem favorites_problem(int sqlite_error);

// The failure in English, after "The favourite was not saved: ": "/x/tzq.db is locked by another
// program; try again later.", "the folder /x is read-only.", ...
std::string favorites_problem_text(const FavoritesFailure& failure);

// True when the favourites hold the puzzle; false also when the database cannot be read.
bool is_favorite(std::string_view puzzle_id);

// Adds the current puzzle to the favourites or removes it; nothing without a current puzzle. A lookup
// that fails adds nothing. The table is created (as the template has it) when the file lacks it.
// What failed is kept in `favorite_failure` for the toolbar to tell.
void toggle_favorite(App& app);

// A favourites search: the puzzles, or nothing and why (no reason after a stop request).
struct FavoritesSearch {
    std::optional<std::vector<Puzzle>> puzzles;
    std::optional<FavoritesFailure> failure;
};

// The favourites matching the filter, at most its result limit, in the table's order; none in a
// database without the table.
FavoritesSearch find_favorites(const PuzzleSearchFilter& filter, std::stop_token stop = {});

// find_favorites as a job answering SearchFinished.
Task search_favorites(PuzzleSearchFilter filter);

}  // namespace velmora
