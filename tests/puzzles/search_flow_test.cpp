/*
 * Drives the whole program without a window through `HeadlessRunner`. Each test boots with a
 * config, sends the messages bound to widgets found in the view, and waits for the search to end.
 * It then checks the `App` state, the rendered view and the settings file written to disk.
 * `SearchFlow` places a stub engine file and a copy of a fixture puzzle file at the settings'
 * puzzle location, and removes what it created afterwards. `SearchJob` runs the task from
 * `search_puzzle_file` on its own, collecting every message through a sink: progress messages,
 * then one `SearchFinished`, or nothing when stopped beforehand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/board_view.h"
#include "puzzles/search.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Runner = runtime::HeadlessRunner<App, Message>;

using test::read_file;

// The program as it starts with a usable engine file, its puzzle file at the place the settings
// name (copied from `source`, or absent).
class SearchFlow : public ::testing::Test {
  protected:
    // The settings' puzzle file lies in the data folder of the test that first read them, which may
    // be gone by now: what is made for it here is removed again.
    SearchFlow() : database(settings().puzzle_db_location) {
        // The engine file only has to exist; `start` points `engine_path` at it.
        std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n";
        fs::create_directories(sandbox.data_folder());
        // This finds the topmost missing folder above the database. For example, if only `/a`
        // exists for `/a/b/c/puzzles.csv`, then `made` ends as `/a/b`. If the parent already
        // exists, `made` is cleared and only the database file is removed later.
        made = database.parent_path();
        while (!fs::exists(made.parent_path())) made = made.parent_path();
        if (fs::exists(made)) made.clear();
        // This must come after the `made` search: once the folders exist, that search would find
        // nothing to remove.
        fs::create_directories(database.parent_path());
    }
    ~SearchFlow() override {
        // The `error_code` overloads keep the destructor from throwing when cleanup fails.
        std::error_code ec;
        fs::remove(database, ec);
        if (!made.empty()) fs::remove_all(made, ec);
    }

    void use_database(const char* name) {
        // Overwriting lets a test put a file back after removing it.
        fs::copy_file(test::puzzle_fixture(name), database, fs::copy_options::overwrite_existing);
    }

    std::unique_ptr<Runner> start(TessaroConfig config = default_settings()) {
        config.engine_path = (sandbox.path() / "engine").string();
        // `boot(true, config)` builds the starting state, and the runner is given `update` and
        // `subscription` to handle messages; it is settled before any test reads state.
        auto r = std::make_unique<Runner>(boot(true, config), Runner::Functions{update, subscription});
        r->settle();
        return r;
    }

    // Clicks the search page's Search button and waits for the search to end.
    void search(Runner& r) {
        const auto root = view(r.state());
        // The button is found by its visible label, so changing that label breaks these tests.
        const auto* button = ui::find_button(root, "🔍 Search");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->on_press);
        r.send(*button->on_press);
        // The search has ended once the `searching` flag clears; settling afterwards lets any
        // follow-up messages be handled.
        ASSERT_TRUE(r.wait_until([](const App& a) { return !a.search_tab.searching; }));
        ASSERT_TRUE(r.settle());
    }

    fs::path settings_file() const { return sandbox.data_folder() / "settings.json"; }

    test::Sandbox sandbox;
    fs::path database;
    fs::path made;  // the first folder created for `database`, if any
};

TEST_F(SearchFlow, SearchPutsTheFirstPuzzleOnTheBoard) {
    use_database("public_order.csv");
    auto r = start();
    const auto root = view(r->state());
    const auto sliders = ui::find_widgets<ui::widget::Slider<Message>>(root);
    ASSERT_EQ(sliders.size(), 3u);  // minimum and maximum rating, popularity
    // The first slider is taken to be the minimum rating.
    r->send(*sliders[0]->change(1500));
    search(*r);

    const App& app = r->state();
    ASSERT_EQ(app.puzzles.size(), 2u);  // 1807 and 1520; the 1112 row is below the minimum
    EXPECT_EQ(app.puzzles[0].puzzle_id, "00008");
    EXPECT_EQ(app.puzzles[1].puzzle_id, "0000D");
    EXPECT_EQ(app.puzzle_index, 0u);
    EXPECT_EQ(app.puzzle_number_text, "1");
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
    EXPECT_EQ(app.mode, BoardMode::Puzzle);
    EXPECT_EQ(shown(app.status_text, app.current_language), "White to move");
    // The puzzle's first move is played for the solver, so the board shows the position after
    // `f2g3`, White is to move, and the board is not flipped.
    const chess::Position after = test::after_uci({"f2g3"}, app.puzzles[0].fen);
    EXPECT_EQ(app.puzzle_board, after);
    EXPECT_EQ(shown_position(app), after);
    EXPECT_FALSE(board_flipped(app));

    // The toolbar's puzzle row follows the list.
    const auto shown = view(app);
    EXPECT_TRUE(ui::has_text(shown, " of 2"));
    const auto* next = ui::find_button(shown, "⏭ Next");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->on_press);
    r->send(*next->on_press);
    EXPECT_EQ(r->state().puzzle_index, 1u);
    EXPECT_TRUE(board_flipped(r->state()));  // Black solves the second

    // The filters are kept for the next start.
    const auto saved = read_settings_file();
    ASSERT_EQ(saved.state, SettingsFileState::Read);
    EXPECT_EQ(saved.config.last_min_rating, 1500);
    EXPECT_EQ(saved.config.last_max_rating, 4500);
}

TEST_F(SearchFlow, MissingFileFindsNothingAndKeepsTheList) {
    auto r = start();
    search(*r);
    EXPECT_EQ(shown(r->state().status_text, r->state().current_language), "No puzzles found.");
    EXPECT_EQ(r->state().puzzle_status, PuzzleStatus::NoMorePuzzles);
    EXPECT_TRUE(r->state().puzzles.empty());

    use_database("public_order.csv");
    search(*r);
    ASSERT_EQ(r->state().puzzles.size(), 3u);
    fs::remove(database);
    // Moving to the second puzzle before the failing search shows that the index and number text
    // are left untouched by a search that finds nothing.
    r->send(msg::NextPuzzle{});
    search(*r);
    EXPECT_EQ(shown(r->state().status_text, r->state().current_language), "No puzzles found.");
    EXPECT_EQ(r->state().puzzles.size(), 3u);  // the old list, index and number stay
    EXPECT_EQ(r->state().puzzle_index, 1u);
    EXPECT_EQ(r->state().puzzle_number_text, "2");
    EXPECT_FALSE(r->state().last_move_from);
}

TEST_F(SearchFlow, ANewSearchTakesTheOldNoPuzzlesFoundAway) {
    auto r = start();
    search(*r);
    ASSERT_TRUE(ui::has_text(view(r->state()), "No puzzles found."));

    // A copy of the state lets `update` be called directly, so the view can be checked while the
    // returned search task has not yet run.
    App app = r->state();
    const Task running = update(app, msg::SearchTab{search_tab_msg::Search{}});  // its job not run yet
    EXPECT_FALSE(running.is_none());
    const auto root = view(app);
    EXPECT_FALSE(ui::has_text(root, "No puzzles found."));
    // The new search starts with its scanned counters at zero.
    EXPECT_TRUE(ui::has_text(root, "Scanned: 0 Bytes / 0 Bytes"));
}

TEST_F(SearchFlow, LimitIsTheOneInForce) {
    use_database("filters.csv");
    TessaroConfig config = default_settings();
    // A limit of 2 keeps the first two matching rows in file order.
    config.search_results_limit = 2;
    auto r = start(config);
    search(*r);
    ASSERT_EQ(r->state().puzzles.size(), 2u);
    EXPECT_EQ(r->state().puzzles[1].puzzle_id, "f2");

    // Saved from the settings page, the new limit is the one the next search takes.
    r->send(msg::SettingsTab{settings_msg::PuzzleCountChanged{"0"}});
    r->send(msg::SettingsTab{settings_msg::SaveSettings{}});
    ASSERT_TRUE(r->settle());
    search(*r);
    EXPECT_EQ(shown(r->state().status_text, r->state().current_language), "No puzzles found.");
}

TEST_F(SearchFlow, ABrokenSettingsFileIsKeptAsideAndTheSearchStillRuns) {
    use_database("public_order.csv");
    // The duplicate `lang` key makes the file unreadable as a whole. It is kept byte for byte as
    // `settings.json.bad`, while the readable `engine_limit` value is kept in the settings written
    // anew.
    const std::string broken =
        "{\"lang\": \"English\", \"lang\": \"English\", \"engine_limit\": \"depth 9\"}";
    std::ofstream(settings_file()) << broken;
    auto r = start();
    search(*r);
    EXPECT_EQ(read_file(settings_file().string() + ".bad"), broken);
    const auto saved = read_settings_file();
    EXPECT_EQ(saved.state, SettingsFileState::Read);
    EXPECT_EQ(saved.config.engine_limit, "depth 9");  // what could be read stays
    EXPECT_EQ(saved.config.last_min_rating, r->state().search_tab.min_rating);
    EXPECT_EQ(r->state().puzzles.size(), 3u);
}

TEST_F(SearchFlow, NegativePopularityAndOpeningFiltersAreSaved) {
    use_database("filters.csv");
    auto r = start();
    // Popularity filters may be negative and are saved as such.
    r->send(msg::SearchTab{search_tab_msg::MinPopularityChanged{-87}});
    r->send(msg::SearchTab{search_tab_msg::OpeningSelected{{Language::English, OpeningFamily::Sicilian}}});
    r->send(msg::SearchTab{search_tab_msg::SideSelected{1}});
    search(*r);
    ASSERT_EQ(r->state().puzzles.size(), 2u);  // f1 and f3: Sicilian games whose address names black
    const auto file = read_settings_file();
    ASSERT_EQ(file.state, SettingsFileState::Read);
    const TessaroConfig& saved = file.config;
    EXPECT_EQ(saved.last_min_popularity, -87);
    EXPECT_EQ(saved.last_opening, OpeningFamily::Sicilian);
    EXPECT_EQ(saved.last_variation, Variation{});
    EXPECT_EQ(saved.last_opening_side, OpeningSide::White);

    // And they come back at the next start.
    const App next = boot(true, saved);
    EXPECT_EQ(next.search_tab.min_popularity, -87);
    EXPECT_EQ(next.search_tab.opening_choice.family, OpeningFamily::Sicilian);
    EXPECT_EQ(next.search_tab.side, 1);
}

TEST_F(SearchFlow, TheFavouritesSourceFindsTheToggledPuzzles) {
    use_database("public_order.csv");
    auto r = start();
    const auto root = view(r->state());
    // The source radio button is found by its visible label.
    const auto* favourites = ui::find_radio(root, "⭐ Favorites");
    ASSERT_NE(favourites, nullptr);
    r->send(*favourites->on_select);
    EXPECT_TRUE(r->state().search_tab.use_favorites);
    search(*r);
    EXPECT_EQ(shown(r->state().status_text, r->state().current_language), "No puzzles found.");

    r->send(msg::SearchTab{search_tab_msg::SourceSelected{false}});
    search(*r);
    ASSERT_FALSE(r->state().puzzles.empty());
    // The puzzle currently shown is the one toggled as a favourite.
    const std::string liked = r->state().puzzles[r->state().puzzle_index].puzzle_id;
    r->send(msg::ToggleFavorite{});
    r->send(msg::SearchTab{search_tab_msg::SourceSelected{true}});
    search(*r);
    ASSERT_EQ(r->state().puzzles.size(), 1u);
    EXPECT_EQ(r->state().puzzles[0].puzzle_id, liked);
}

TEST_F(SearchFlow, UnplayableRowsAreDropped) {
    use_database("unplayable.csv");
    auto r = start();
    // Rows of the fixture that cannot be played are left out of the result; only the row `good`
    // remains.
    search(*r);
    ASSERT_EQ(r->state().puzzles.size(), 1u);
    EXPECT_EQ(r->state().puzzles[0].puzzle_id, "good");
}

// The search job alone: a stream of progress messages, at most ten a second, then the result.
class SearchJob : public ::testing::Test {
  protected:
    fs::path write_rows(int rows) {
        const fs::path path = folder.path() / "rows.csv";
        std::ofstream out(path, std::ios::binary);
        out << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags\n";
        // Ratings run from 600 to 2599, all inside `everything()`'s limits, and each row's last
        // field, `OpeningTags`, is empty.
        for (int i = 0; i < rows; ++i)
            out << "p" << i << ",8/8/8/8/8/5k2/8/4K2R w K - 0 1,e1g1 f3e3," << 600 + i % 2000
                << ",75,60,300,endgame short,https://lichess.org/x" << i << "#20,\n";
        return path;
    }

    std::vector<Message> run(Task task, std::stop_token stop = {}) {
        std::vector<Message> out;
        auto* stream = std::get_if<Task::Stream>(&task.kind());
        EXPECT_NE(stream, nullptr);
        if (!stream) return out;
        // Both sink callbacks record messages the same way, so the returned list holds everything
        // the task sent, in order.
        runtime::Sink<Message> sink{[&](Message m) {
                                        out.push_back(std::move(m));
                                        return true;
                                    },
                                    [&](Message m) {
                                        out.push_back(std::move(m));
                                        return true;
                                    }};
        (*stream)(stop, sink);
        return out;
    }

    PuzzleSearchFilter everything() const {
        PuzzleSearchFilter f;
        // The largest possible limit means no puzzle is held back by the count.
        f.result_limit = std::numeric_limits<std::uint64_t>::max();
        f.max_rating = 3000;
        f.min_popularity = -100;
        return f;
    }

    test::TempFolder folder;
};

TEST_F(SearchJob, ProgressThenTheResult) {
    const fs::path path = write_rows(40000);
    const auto started = std::chrono::steady_clock::now();
    // The elapsed time bounds the number of progress messages. For example, a run of 2.5 seconds
    // allows at most 2.5 · 10 + 1 = 26.
    const auto messages = run(search_puzzle_file(everything(), path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_FALSE(messages.empty());
    const auto* finished = std::get_if<msg::SearchFinished>(&messages.back());
    ASSERT_NE(finished, nullptr);
    ASSERT_TRUE(finished->puzzles);
    EXPECT_EQ(finished->puzzles->size(), 40000u);
    std::uint64_t scanned = 0, matched = 0;
    // Every message but the last must be progress with `total` equal to the file size, and with
    // `scanned` and `matched` never going down.
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        const auto* p = std::get_if<msg::SearchProgress>(&messages[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->total, fs::file_size(path));
        EXPECT_GE(p->scanned, scanned);
        EXPECT_GE(p->matched, matched);
        EXPECT_LE(p->scanned, p->total);
        scanned = p->scanned;
        matched = p->matched;
    }
    EXPECT_LE(double(messages.size() - 1), seconds * 10 + 1);
}

TEST_F(SearchJob, MissingFileDeliversAnEmptyList) {
    const auto messages = run(search_puzzle_file(everything(), folder.path() / "absent.csv"));
    ASSERT_EQ(messages.size(), 1u);
    // A missing file is answered by a finished message with an empty list, not by an error.
    EXPECT_EQ(messages[0], Message(msg::SearchFinished{std::vector<Puzzle>{}}));
}

TEST_F(SearchJob, StoppedSearchSendsNoResult) {
    // On the heap: GCC 12 at -Og misreads a local stop_source's constructor as reading itself.
    const auto stop = std::make_unique<std::stop_source>();
    stop->request_stop();
    // With the stop requested before the task runs, it sends no message at all, not even a result.
    EXPECT_TRUE(run(search_puzzle_file(everything(), write_rows(100)), stop->get_token()).empty());
}

}  // namespace
}  // namespace velmora
