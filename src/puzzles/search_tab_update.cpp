/*
 * Handles the search tab's messages and a search's progress and end. Selection messages only write
 * the tab's fields, while Search copies the tab's filters, records them as the last used ones and
 * returns the job that searches either the favourites or the puzzle file. Progress counters are
 * taken only while `tab.searching` is set, which Search sets and on_search_finished clears. The
 * finished search either replaces the puzzle list and starts its first puzzle or shows why nothing
 * was found.
 */
#include "puzzles/search_tab_update.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <variant>

#include "l10n/lang.h"
#include "puzzles/db.h"
#include "puzzles/puzzle_controller.h"
#include "puzzles/search.h"
#include "runtime/match.h"
#include "settings/config.h"

namespace velmora {

namespace {

namespace st = search_tab_msg;

// Copies the tab's filters; result_limit stays 0 here and is set by start_search, and the source
// (favourites or file) is not part of the filter.
PuzzleSearchFilter filter_of(const SearchTabState& tab) {
    PuzzleSearchFilter filter;
    filter.variation = tab.variation_choice.variation;
    filter.min_rating = tab.min_rating;
    filter.max_rating = tab.max_rating;
    filter.min_popularity = tab.min_popularity;
    filter.side = tab.side;
    filter.opening = tab.opening_choice.family;
    filter.theme = tab.theme_choice.theme;
    return filter;
}

// Side values above OpeningSide::Black's, such as kNoSide, become no stored side; the others are
// cast as they are.
std::optional<OpeningSide> opening_side(std::uint8_t side) {
    if (side > static_cast<std::uint8_t>(OpeningSide::Black)) return std::nullopt;
    return static_cast<OpeningSide>(side);
}

void put_filters(const PuzzleSearchFilter& filter, TessaroConfig& config) {
    config.last_min_rating = filter.min_rating;
    config.last_max_rating = filter.max_rating;
    config.last_min_popularity = filter.min_popularity;
    config.last_theme = filter.theme;
    config.last_opening = filter.opening;
    config.last_variation = filter.variation;
    config.last_opening_side = opening_side(filter.side);
}

// The filters become the last used ones, in force and in the settings file as it stands (silent when
// it cannot be written). The puzzle file is the one named at start.
Task start_search(SearchTabState& tab, TessaroConfig& settings) {
    // Counters restart at zero before the job runs, so the progress shown belongs to this search
    // only.
    tab.scanned_count = tab.total_count = tab.matched_count = 0;
    tab.searching = true;
    PuzzleSearchFilter filter = filter_of(tab);
    put_filters(filter, settings);
    update_settings_file([&](TessaroConfig& config) { put_filters(filter, config); });
    // The limit comes from the settings in force and is set after the filters are stored, so it is
    // not among the saved filters.
    filter.result_limit = settings.search_results_limit;
    if (tab.use_favorites) return search_favorites(std::move(filter));
    return search_puzzle_file(std::move(filter), velmora::settings().puzzle_db_location);
}

// Why the favourites could not be searched.
StatusLine favorites_failure_line(const FavoritesFailure& failure) {
    // Unreadable, ReadOnly and NoSpace keep this default key; only Locked and Damaged get their
    // own.
    const char* key = "favorites_unreadable";
    switch (failure.problem) {
        case FavoritesProblem::Locked:
            key = "favorites_locked";
            break;
        case FavoritesProblem::Damaged:
            key = "favorites_damaged";
            break;
        case FavoritesProblem::Unreadable:
        case FavoritesProblem::ReadOnly:
        case FavoritesProblem::NoSpace:
            break;
    }
    // The file's name fits the line under the board; the error stream has its whole path.
    return StatusLine::key(key, {{"file", std::filesystem::path(failure.file).filename().string()}});
}

}  // namespace

Task search_tab_update(SearchTabState& tab, TessaroConfig& settings, SearchTabMessage message) {
    // Writes one tab field and asks for no further work; every message but Search goes through it.
    const auto set = [](auto& field, auto value) {
        field = std::move(value);
        return Task::none();
    };
    return runtime::match(
        std::move(message), [&](st::MinRatingChanged m) { return set(tab.min_rating, m.value); },
        [&](st::MaxRatingChanged m) { return set(tab.max_rating, m.value); },
        [&](st::MinPopularityChanged m) { return set(tab.min_popularity, m.value); },
        [&](st::ThemeSelected m) { return set(tab.theme_choice, m.choice); },
        [&](st::OpeningSelected m) {
            // A new family clears the variation, since variation lists are made per family, and
            // the empty choice takes the tab's language, not the message's.
            tab.opening_choice = m.choice;
            return set(tab.variation_choice, VariationChoice{Variation{}, tab.language});
        },
        [&](st::VariationSelected m) { return set(tab.variation_choice, std::move(m.choice)); },
        [&](st::SideSelected m) { return set(tab.side, m.side); },
        [&](st::PromotionPieceSelected m) { return set(tab.promotion_piece, m.piece); },
        [&](st::Search) { return start_search(tab, settings); },
        [&](st::SourceSelected m) { return set(tab.use_favorites, m.favorites); });
}

void on_search_progress(SearchTabState& tab, const msg::SearchProgress& progress) {
    // Progress arriving after on_search_finished cleared `searching` is ignored, so it cannot
    // overwrite the final counts.
    if (!tab.searching) return;
    tab.scanned_count = progress.scanned;
    tab.total_count = progress.total;
    tab.matched_count = progress.matched;
}

Task on_search_finished(App& app, msg::SearchFinished finished) {
    app.selected_square.reset();
    app.search_tab.searching = false;
    if (finished.puzzles) fmt::print("FOUND PUZZLES = {}\n", finished.puzzles->size());
    app.mode = BoardMode::Puzzle;
    // STOP goes to the engine only when it is not marked stopped and a sender exists.
    if (!app.engine_stopped && app.engine_sender) app.engine_sender->send("STOP");
    // No list and an empty list both end here: the last-move marks go, and a favourites failure is
    // shown in place of no_puzzle_found.
    if (!finished.puzzles || finished.puzzles->empty()) {
        app.last_move_from.reset();
        app.last_move_to.reset();
        app.puzzle_status = PuzzleStatus::NoMorePuzzles;
        if (finished.failure)
            fmt::print(stderr, "Favourites search failed: {}\n", favorites_problem_text(*finished.failure));
        app.status_text =
            finished.failure ? favorites_failure_line(*finished.failure) : StatusLine::key("no_puzzle_found");
        return Task::none();
    }
    app.puzzles = std::move(*finished.puzzles);
    app.puzzle_index = 0;
    // The number shown counts from 1, so index 0 shows as "1".
    app.puzzle_number_text = std::to_string(app.puzzle_index + 1);
    start_puzzle(app, false);
    return Task::none();
}

}  // namespace velmora
