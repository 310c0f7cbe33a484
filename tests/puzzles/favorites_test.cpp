/*
 * Tests the favourites store: adding and removing through the toolbar toggle, lookups by id, the
 * filtered favourites search, and how each failure of the database file reaches the player. Before
 * each test, SetUp copies the shipped template tzq.db into the sandbox's working folder. The
 * favourites themselves live in tzq.db under the sandbox's data folder, which the code under test
 * creates on first use. State lives only in that file, so the tests toggle through app_ and then
 * check with is_favorite and find_favorites. Some tests spoil the file from outside: they lock it
 * through a second SQLite connection, overwrite it, replace it with a folder, or mount a read-only
 * or full device.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/update.h"
#include "app/view.h"
#include "l10n/lang.h"
#include "puzzles/db.h"
#include "support/app_fixtures.h"
#include "support/endless_inputs.h"
#include "support/small_mounts.h"
#include "support/stoppable.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

Puzzle puzzle(std::string id, std::int32_t rating, std::int32_t popularity, std::string themes,
              std::string tags, std::string url) {
    // Only the id, rating, popularity, themes, tags and link vary. The FEN, the moves and the
    // numbers 80 and 1200 are the same for every puzzle. The parameters come as tags then url, but
    // the aggregate takes url before tags.
    return Puzzle{std::move(id),
                  "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
                  "d1d8 g8h8",
                  rating,
                  80,
                  popularity,
                  1200,
                  std::move(themes),
                  std::move(url),
                  std::move(tags)};
}

// A sandbox whose working folder holds the shipped template tzq.db (unless told otherwise).
class Favorites : public ::testing::Test {
  protected:
    // The copy goes to a relative path, so it lands in the sandbox's working folder.
    void SetUp() override { fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "resources" / "tzq.db", "tzq.db"); }

    // The file the favourites code writes, as opposed to the template copy in the working folder.
    fs::path db_path() const { return sandbox_.data_folder() / "tzq.db"; }

    // Adds or removes the puzzle through the toolbar's toggle.
    void toggle(const Puzzle& p) {
        // The toggle acts on the current puzzle, so the list is replaced with this single puzzle
        // at index 0.
        app_.puzzles = std::vector<Puzzle>{p};
        app_.puzzle_index = 0;
        toggle_favorite(app_);
    }

    // Ids come in the order the search returned them. A failed search adds a test failure and
    // yields an empty list.
    std::vector<std::string> ids(const PuzzleSearchFilter& filter) const {
        const auto rows = find_favorites(filter).puzzles;
        EXPECT_TRUE(rows) << "the search failed";
        std::vector<std::string> out;
        if (rows)
            for (const auto& p : *rows) out.push_back(p.puzzle_id);
        return out;
    }

    test::Sandbox sandbox_;
    App app_;
};

// Wide enough to let through every puzzle these tests make (ratings 999 to 2001, popularity 49 to
// 99), with room for 100 rows.
PuzzleSearchFilter any_filter() {
    PuzzleSearchFilter f;
    f.min_rating = 0;
    f.max_rating = 4000;
    f.min_popularity = -100;
    f.result_limit = 100;
    return f;
}

TEST_F(Favorites, AToggledPuzzleComesBackWholeAndASecondToggleRemovesIt) {
    const Puzzle p = puzzle("00sHx", 1500, 90, "mate mateIn1 short",
                            "Sicilian_Defense Sicilian_Defense_Najdorf", "https://lichess.org/abc#33");
    EXPECT_FALSE(is_favorite(p.puzzle_id));
    toggle(p);
    EXPECT_TRUE(is_favorite(p.puzzle_id));
    EXPECT_TRUE(fs::exists(db_path()));
    const auto rows = find_favorites(any_filter()).puzzles;
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    // The whole puzzle must survive the round trip, every field included.
    EXPECT_EQ((*rows)[0], p);

    toggle(p);
    EXPECT_FALSE(is_favorite(p.puzzle_id));
    EXPECT_EQ(ids(any_filter()), std::vector<std::string>{});
}

// Only b is toggled. Moving the index back to a shows a as no favourite, and the second toggle on
// b removes it.
TEST_F(Favorites, TheToolbarLabelFollowsTheCurrentPuzzle) {
    const Puzzle a = puzzle("a", 1500, 90, "fork", "", "u");
    const Puzzle b = puzzle("b", 1500, 90, "fork", "", "u");
    App app;
    EXPECT_FALSE(toolbar_props(app).is_favourite);
    app.puzzles = std::vector<Puzzle>{a, b};
    app.puzzle_index = 1;
    EXPECT_FALSE(toolbar_props(app).is_favourite);
    update(app, msg::ToggleFavorite{});
    EXPECT_TRUE(toolbar_props(app).is_favourite);
    app.puzzle_index = 0;
    EXPECT_FALSE(toolbar_props(app).is_favourite);
    app.puzzle_index = 1;
    update(app, msg::ToggleFavorite{});
    EXPECT_FALSE(toolbar_props(app).is_favourite);
}

TEST_F(Favorites, TextIsStoredAsGivenNeverReadAsSql) {
    const Puzzle odd = puzzle("x'); DROP TABLE favs; --", 1500, 90, "mate%' OR '1'='1", "O'Kelly",
                              "https://lichess.org/\"q\"");
    toggle(odd);
    // is_favorite("x") is false, so the id was stored whole rather than cut at its quote.
    EXPECT_TRUE(is_favorite(odd.puzzle_id));
    EXPECT_FALSE(is_favorite("x"));
    const auto rows = find_favorites(any_filter()).puzzles;
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0], odd);
}

TEST_F(Favorites, WithNoPuzzleTheToggleDoesNothing) {
    // An empty list and an index past the end (3 of 1) both leave the store untouched.
    app_.puzzles = std::vector<Puzzle>{};
    toggle_favorite(app_);
    app_.puzzles = std::vector<Puzzle>{puzzle("a", 1500, 90, "mate", "", "u")};
    app_.puzzle_index = 3;
    toggle_favorite(app_);
    EXPECT_EQ(ids(any_filter()), std::vector<std::string>{});
}

TEST_F(Favorites, TheFourSearchFormsBindEveryFilterValue) {
    // Each puzzle sits on one side of a boundary. low (999) and high (2001) fall outside the
    // 1000..2000 ratings, and unpopular (49) falls below a popularity of 50. edge_min and edge_max
    // sit exactly on the bounds and are kept. Every expected list follows the order the puzzles
    // were toggled in.
    const std::vector<Puzzle> all = {
        puzzle("low", 999, 90, "fork short", "Sicilian_Defense", "https://lichess.org/a"),
        puzzle("edge_min", 1000, 50, "fork short", "Sicilian_Defense Sicilian_Defense_Najdorf",
               "https://lichess.org/b/black#20"),
        puzzle("edge_max", 2000, 95, "pin", "Sicilian_Defense", "https://lichess.org/c/Black#21"),
        puzzle("high", 2001, 95, "fork", "Sicilian_Defense", "https://lichess.org/d"),
        puzzle("unpopular", 1500, 49, "fork", "Sicilian_Defense", "https://lichess.org/e"),
        puzzle("french", 1500, 99, "fork", "French_Defense", "https://lichess.org/f"),
        puzzle("white_side", 1500, 70, "fork", "Sicilian_Defense_Najdorf", "https://lichess.org/g"),
    };
    for (const auto& p : all) toggle(p);

    PuzzleSearchFilter base = any_filter();
    base.min_rating = 1000;
    base.max_rating = 2000;
    base.min_popularity = 50;

    struct Case {
        const char* name;
        PuzzleSearchFilter filter;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"a: ratings inclusive, popularity at the minimum",
                     base,
                     {"edge_min", "edge_max", "french", "white_side"}});
    {
        PuzzleSearchFilter f = base;
        f.side = 1;  // ignored without a family
        cases.push_back({"a ignores the side", f, {"edge_min", "edge_max", "french", "white_side"}});
    }
    {
        PuzzleSearchFilter f = base;
        f.theme = PuzzleTheme::Fork;
        // edge_max has only the "pin" theme, so the fork filter drops it.
        cases.push_back({"a with a theme", f, {"edge_min", "french", "white_side"}});
    }
    {
        PuzzleSearchFilter f = base;
        f.opening = OpeningFamily::Sicilian;
        // french is dropped. white_side is kept although its only tag is the Najdorf variation, so
        // a family also matches its variations' tags.
        cases.push_back({"b: the family's tag", f, {"edge_min", "edge_max", "white_side"}});
    }
    {
        PuzzleSearchFilter f = base;
        f.opening = OpeningFamily::Sicilian;
        f.variation = Variation{"Sicilian_Defense_Najdorf", OpeningFamily::Sicilian};
        // edge_max carries only the family's tag, not Najdorf, so it is dropped.
        cases.push_back({"b: a named variation", f, {"edge_min", "white_side"}});
    }
    {
        PuzzleSearchFilter f = base;
        f.opening = OpeningFamily::Sicilian;
        // Side 1 keeps links containing "black" in any case: "/black#20" and "/Black#21".
        // white_side's link has no "black".
        f.side = 1;
        cases.push_back({"c: White, \"black\" in any case in the link", f, {"edge_min", "edge_max"}});
    }
    {
        PuzzleSearchFilter f = base;
        f.opening = OpeningFamily::Sicilian;
        // Side 2 keeps only the Sicilian puzzles whose link lacks "black".
        f.side = 2;
        cases.push_back({"d: Black, no \"black\" in the link", f, {"white_side"}});
    }
    {
        PuzzleSearchFilter f = base;
        // A limit of 2 keeps the first two rows of the unrestricted case.
        f.result_limit = 2;
        cases.push_back({"the result limit", f, {"edge_min", "edge_max"}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.filter), c.expected);
    }
}

TEST_F(Favorites, SearchFavoritesAnswersWithTheRows) {
    toggle(puzzle("one", 1500, 90, "fork", "", "u"));
    // The search runs as a job that answers with exactly one SearchFinished.
    const auto messages = test::run_jobs(search_favorites(any_filter()));
    ASSERT_EQ(messages.size(), 1u);
    const auto* finished = std::get_if<msg::SearchFinished>(&messages[0]);
    ASSERT_NE(finished, nullptr);
    ASSERT_TRUE(finished->puzzles);
    ASSERT_EQ(finished->puzzles->size(), 1u);
    EXPECT_EQ((*finished->puzzles)[0].puzzle_id, "one");
}

TEST_F(Favorites, WithoutATemplateTheTableIsCreatedByTheFirstToggle) {
    // With no template, the first lookup creates an empty database file. A search on it yields an
    // empty list, not a failure.
    fs::remove("tzq.db");
    const Puzzle p = puzzle("p1", 1500, 90, "fork", "", "u");
    EXPECT_FALSE(is_favorite(p.puzzle_id));
    EXPECT_TRUE(fs::exists(db_path())) << "the first use leaves an empty database";
    EXPECT_EQ(find_favorites(any_filter()).puzzles, std::vector<Puzzle>{})
        << "a file without the table holds none";

    toggle(p);
    EXPECT_TRUE(is_favorite(p.puzzle_id));
    EXPECT_EQ(ids(any_filter()), std::vector<std::string>{"p1"});
}

// The favourites file is the player's own: only they may read it, whether it starts as the
// template's copy or empty, and it stays so once favourites are written to it.
TEST_F(Favorites, TheDatabaseIsCreatedPrivate) {
    // The file must end up 0600 under a umask of 022, which would otherwise allow 0644. This is
    // checked both when the file starts as the template's copy and when it is created empty. The
    // umask is restored before the checks.
    for (const bool with_template : {true, false}) {
        SCOPED_TRACE(with_template ? "from the template" : "without a template");
        if (!with_template) fs::remove("tzq.db");
        fs::remove(db_path());
        const ::mode_t old_umask = ::umask(022);
        EXPECT_FALSE(is_favorite("p1"));
        EXPECT_EQ(find_favorites(any_filter()).puzzles, std::vector<Puzzle>{});
        toggle(puzzle("p1", 1500, 90, "fork", "", "u"));
        ::umask(old_umask);
        ASSERT_TRUE(fs::exists(db_path()));
        EXPECT_EQ(fs::status(db_path()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(is_favorite("p1"));
    }
}

TEST_F(Favorites, AnExistingDatabaseIsNeverReplacedByTheTemplate) {
    const Puzzle p = puzzle("kept", 1500, 90, "fork", "", "u");
    toggle(p);
    // The template is replaced with garbage after the database exists. The lookup still succeeds,
    // so the existing file is used and the template is not read again.
    fs::remove("tzq.db");
    std::ofstream("tzq.db") << "not a database";
    EXPECT_TRUE(is_favorite(p.puzzle_id));
}

TEST_F(Favorites, ALockedDatabaseChangesNothing) {
    const Puzzle kept = puzzle("kept", 1500, 90, "fork", "", "u");
    const Puzzle other = puzzle("other", 1500, 90, "fork", "", "u");
    toggle(kept);

    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &locker), SQLITE_OK);
    // A second connection holds an exclusive transaction, so the favourites code can neither read
    // nor write until the rollback.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    toggle(kept);   // the lookup fails: nothing is removed
    toggle(other);  // nor is anything added
    ASSERT_TRUE(app_.favorite_failure);
    EXPECT_EQ(app_.favorite_failure->text, "The favourite was not saved: " + db_path().string() +
                                               " is locked by another program; try again later.");
    // While locked, even a saved favourite reads as absent.
    EXPECT_FALSE(is_favorite(kept.puzzle_id)) << "an unreadable database holds no favourite";
    const FavoritesSearch locked = find_favorites(any_filter());
    EXPECT_FALSE(locked.puzzles);
    EXPECT_EQ(locked.failure, (FavoritesFailure{FavoritesProblem::Locked, db_path().string()}));
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);

    // After the rollback, only kept is present, so neither toggle made while locked took effect.
    EXPECT_TRUE(is_favorite(kept.puzzle_id));
    EXPECT_EQ(ids(any_filter()), std::vector<std::string>{"kept"});
}

TEST_F(Favorites, ARowThatDoesNotReadAsAPuzzleCountsAsNoFavorite) {
    toggle(puzzle("fine", 1500, 90, "fork", "", "u"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
    // CREATE TABLE ... AS SELECT copies the columns without their constraints. The rebuilt favs
    // therefore accepts the row with NULL in its second column.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE t AS SELECT * FROM favs; DROP TABLE favs; CREATE TABLE favs AS SELECT * "
                     "FROM t; DROP TABLE t; INSERT INTO favs VALUES ('bad', NULL, 'm', 1500, 1, 1, 1, "
                     "'fork', 'u', '')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // The broken row counts as no favourite without hiding the good one. The search, however,
    // fails as a whole and reports Damaged.
    EXPECT_FALSE(is_favorite("bad"));
    EXPECT_TRUE(is_favorite("fine"));
    const FavoritesSearch broken = find_favorites(any_filter());
    EXPECT_FALSE(broken.puzzles) << "a broken row fails the whole search";
    EXPECT_EQ(broken.failure, (FavoritesFailure{FavoritesProblem::Damaged, db_path().string()}));
}

// A search that would scan for ever (favs is a view without end, none of its rows matches) returns
// once the job is stopped, as the closing loop stops it.
TEST_F(Favorites, ASearchReturnsOnceStopped) {
    ASSERT_TRUE(test::make_endless_favorites(db_path()));
    PuzzleSearchFilter filter = any_filter();
    // With a minimum rating of 1000, no row of the endless view ever matches, so the scan never
    // ends by itself.
    filter.min_rating = 1000;  // the view's rows all have rating 0

    Task task = search_favorites(filter);
    auto* job = std::get_if<Task::Job>(&task.kind());
    ASSERT_NE(job, nullptr);
    // result_once_stopped runs the job's work and stops it. It yields the answer only if the work
    // returns.
    const auto answer = test::result_once_stopped<Message>(job->work);
    ASSERT_TRUE(answer) << "the search did not return once stopped";
    const auto* finished = std::get_if<msg::SearchFinished>(&*answer);
    ASSERT_NE(finished, nullptr);
    // A stopped search carries neither rows nor a failure.
    EXPECT_FALSE(finished->puzzles);
    EXPECT_FALSE(finished->failure) << "a stopped search is no failure to tell";
}

// The text a view draws in the element of `id`; empty when there is none.
std::string drawn(const App& app, const char* id) {
    const auto root = view(app);
    const auto* element = ui::find_by_id(root, id);
    if (!element) return {};
    const auto texts = ui::texts(*element);
    // Only the first text of the element is returned.
    return texts.empty() ? std::string() : texts.front();
}

// A favourites file that cannot be used: "☆ Fav" tells why beside the board, and a favourites search
// tells why instead of "No puzzles found.", in the page's language, on the line under the board.
TEST_F(Favorites, AnUnreadableLockedOrDamagedDatabaseIsTold) {
    const Puzzle p = puzzle("p1", 1500, 90, "fork", "", "u");
    // Presses "☆ Fav" and runs a favourites search with the file as it is now.
    const auto check = [&](const std::string& fav, const char* search) {
        App app;
        app.puzzle_db_exists = true;
        app.settings.engine_path = "/bin/sh";  // the main layout, not the engine dialog
        app.current_language = app.search_tab.language = Language::Dutch;
        app.puzzles = std::vector<Puzzle>{p};
        app.puzzle_status = PuzzleStatus::Solving;
        const auto root = view(app);
        const auto* button = ui::find_button(root, "☆ Fav");
        ASSERT_TRUE(button && button->on_press);
        testing::internal::CaptureStderr();
        update(app, *button->on_press);
        EXPECT_EQ(drawn(app, "favorite-failure"),
                  "The favourite was not saved: " + db_path().string() + " " + fav);

        app.search_tab.use_favorites = true;
        for (Message& answer : test::run_jobs(update(app, msg::SearchTab{search_tab_msg::Search{}})))
            update(app, std::move(answer));
        const std::string errors = testing::internal::GetCapturedStderr();
        // The status line names only "tzq.db", while stderr must carry the whole path.
        const std::string told = translate(Language::Dutch, search, {{"file", "tzq.db"}});
        EXPECT_EQ(shown(app.status_text, app.current_language), told);
        EXPECT_EQ(drawn(app, "status-text"), told);
        EXPECT_NE(told, translate(Language::Dutch, "no_puzzle_found"));
        // The line speaks the language chosen after it.
        for (Message& m : test::run_jobs(update(
                 app, msg::SettingsTab{settings_msg::SetLanguage{{Language::French, Language::French}}})))
            update(app, std::move(m));
        // After the switch to French, the status line is drawn again in French, so it follows the
        // current language.
        EXPECT_EQ(drawn(app, "status-text"), translate(Language::French, search, {{"file", "tzq.db"}}));
        // The whole path on the error stream.
        EXPECT_NE(errors.find("Favourites search failed: " + db_path().string() + " " + fav),
                  std::string::npos)
            << errors;
    };
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& db);
        std::string fav;     // after "The favourite was not saved: <file> "
        const char* search;  // the search's message
    };
    // A file of 4096 'x' bytes stands for a damaged database, and a folder in the file's place for
    // an unreadable one.
    const Case cases[] = {
        {"damaged", [](const fs::path& db) { test::write_file(db, std::string(4096, 'x')); },
         "is damaged: it is not a database Velmora can read.", "favorites_damaged"},
        {"unreadable", [](const fs::path& db) { fs::create_directories(db); }, "cannot be read.",
         "favorites_unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all, because the unreadable case leaves a folder where the file goes.
        fs::remove_all(db_path());
        fs::create_directories(db_path().parent_path());
        c.spoil(db_path());
        check(c.fav, c.search);
    }

    SCOPED_TRACE("locked");
    fs::remove_all(db_path());
    // A real database is written first, so the lock is on a file the code can otherwise read.
    toggle(puzzle("kept", 1500, 90, "fork", "", "u"));
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    check("is locked by another program; try again later.", "favorites_locked");
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
}

// A data folder that takes no writes and a device that is full: "☆ Fav" tells the file's folder or
// the full device, and the favourites already saved stay.
TEST_F(Favorites, AFavouriteOnAReadOnlyFolderOrAFullDeviceIsTold) {
    struct Case {
        const char* name;
        bool read_only;  // else full
    };
    const Puzzle kept = puzzle("kept", 1500, 90, "fork", "", "u");
    const Puzzle p = puzzle("p1", 1500, 90, "fork", "", "u");
    for (const Case& c : {Case{"read-only", true}, Case{"full", false}}) {
        SCOPED_TRACE(c.name);
        test::ScratchMount mount;
        // When no scratch mount can be made here, the rest of the test is skipped.
        if (!mount.ok()) GTEST_SKIP() << mount.why_not();
        // XDG_DATA_HOME points at the mount, so the data folder becomes mount/Velmora.
        test::ScopedEnv data_home("XDG_DATA_HOME", mount.path().string());
        const fs::path folder = mount.path() / "Velmora";
        fs::create_directories(folder);
        // kept is saved before the mount is spoiled, and must still be there afterwards.
        toggle(kept);
        ASSERT_TRUE(is_favorite(kept.puzzle_id));
        ASSERT_TRUE(c.read_only ? mount.make_read_only() : mount.fill());

        App app;
        app.puzzle_db_exists = true;
        app.settings.engine_path = "/bin/sh";  // the main layout, not the engine dialog
        app.puzzles = std::vector<Puzzle>{p};
        app.puzzle_status = PuzzleStatus::Solving;
        const auto root = view(app);
        const auto* fav = ui::find_button(root, "☆ Fav");
        ASSERT_TRUE(fav && fav->on_press);
        testing::internal::CaptureStderr();
        update(app, *fav->on_press);
        // The captured stderr is read only to end the capture; it is not checked.
        testing::internal::GetCapturedStderr();
        const std::string why = c.read_only ? "the folder " + folder.string() + " is read-only."
                                            : std::string("no space left on the device.");
        EXPECT_EQ(drawn(app, "favorite-failure"), "The favourite was not saved: " + why);
        EXPECT_FALSE(is_favorite(p.puzzle_id));
        EXPECT_TRUE(is_favorite(kept.puzzle_id));
        // The line goes with the puzzle it is about.
        app.puzzles = std::vector<Puzzle>{kept};
        // With the current puzzle changed to kept, the failure line is gone.
        EXPECT_EQ(drawn(app, "favorite-failure"), "");
    }
}

}  // namespace
}  // namespace velmora
