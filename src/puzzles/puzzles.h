#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// One row of the puzzle file, in the order of its columns.
struct Puzzle {
    std::string puzzle_id;
    std::string fen;    // before the first move of `moves`
    std::string moves;  // UCI, single spaces; the first is the opponent's
    std::int32_t rating = 0;
    std::int32_t rd = 0;
    std::int32_t popularity = 0;
    std::int32_t nb_plays = 0;
    std::string themes;  // theme keys, single spaces
    std::string game_url;
    std::string opening_tags;  // family tag, then variation tags

    bool operator==(const Puzzle&) const = default;
};

enum class PuzzleStatus : std::uint8_t { Solving, Solved, NoMorePuzzles };

// Why the favourites database could not be used, as the player can act on it.
enum class FavoritesProblem : std::uint8_t {
    Unreadable,  // it cannot be opened or read
    Locked,      // another program holds it
    Damaged,     // it is no database, or not one of favourites
    ReadOnly,    // it, or its folder, takes no writes
    NoSpace,     // the device is full
};

struct FavoritesFailure {
    FavoritesProblem problem = FavoritesProblem::Unreadable;
    std::string file;  // the database file's path

    bool operator==(const FavoritesFailure&) const = default;
};

// What a "☆ Fav" press could not do, told while its puzzle is the current one.
struct FavoriteToggleFailure {
    std::string puzzle_id;
    std::string text;

    bool operator==(const FavoriteToggleFailure&) const = default;
};

}  // namespace velmora
