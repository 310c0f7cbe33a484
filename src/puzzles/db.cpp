/*
 * The favourites store: puzzles kept in a "favs" table of a SQLite file in the data folder. Each
 * public call opens its own connection through establish_favorites_db, which first creates the
 * file from the template, or empty, when it is missing. toggle_favorite applies the schema, looks
 * the id up and then deletes or inserts; find_favorites checks that the table exists, lets the
 * stop token interrupt the query and picks one of four search statements. Any SQLite error code
 * becomes a FavoritesProblem and then a sentence for the player.
 */
#include "puzzles/db.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stop_token>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "runtime/data_folder.h"
#include "runtime/files.h"
#include "settings/themes.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Run whole with sqlite3_exec before every toggle, so on a fresh file it creates the table before
// the lookup needs it.
constexpr std::string_view kSchema =
#include "puzzles/favs_schema.inc"
    ;

// Writers wait this long for a reader of another connection; the view's lookup never waits.
constexpr int kBusyWaitMs = 250;

// The order of these ten columns must match the indices 0 to 9 that read_puzzle reads.
const std::string kColumns =
    R"("favs"."puzzle_id", "favs"."fen", "favs"."moves", "favs"."rating", "favs"."rd", "favs"."popularity", )"
    R"("favs"."nb_plays", "favs"."themes", "favs"."game_url", "favs"."opening_tags")";
const std::string kSelect = "SELECT " + kColumns + R"( FROM "favs")";
// Binds the id, then the row limit; lookup passes 1, so at most one row is read.
const std::string kLookup = kSelect + R"( WHERE ("favs"."puzzle_id" = ?) LIMIT ?)";
const std::string kDelete = R"(DELETE FROM "favs" WHERE ("favs"."puzzle_id" = ?))";
const std::string kInsert =
    R"(INSERT INTO "favs" ("puzzle_id", "fen", "moves", "rating", "rd", "popularity", "nb_plays", "themes", )"
    R"("game_url", "opening_tags") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))";
// Parameters in bind order: lowest rating, highest rating, lowest popularity, theme pattern. The
// B, C and D forms each add parameters behind these, and find_favorites binds in exactly this
// order.
const std::string kSearchA = kSelect +
                             R"( WHERE ("favs"."rating" BETWEEN ? AND ?) AND ("favs"."popularity" >= ?))"
                             R"( AND ("favs"."themes" LIKE ?))";
// Adds the opening pattern as the fifth parameter.
const std::string kSearchB = kSearchA + R"( AND ("favs"."opening_tags" LIKE ?))";
// The sixth parameter is the url pattern; find_favorites binds "%black%" to it, so side 1 keeps
// urls containing it and side 2 (kSearchD) drops them.
const std::string kSearchC = kSearchB + R"( AND ("favs"."game_url" LIKE ?))";
const std::string kSearchD = kSearchB + R"( AND ("favs"."game_url" NOT LIKE ?))";
// Appended to whichever form is chosen, so the limit is always the last parameter bound.
constexpr std::string_view kLimit = " LIMIT ?";

std::string error_of(sqlite3* db) {
    return sqlite3_errmsg(db);
}

// A prepared statement whose parameters are bound in order, 1 first.
class Statement {
  public:
    // On a failed prepare, ok_ stays false and stmt_ stays null. Every later bind is then skipped,
    // and step answers SQLITE_ERROR without touching SQLite.
    Statement(sqlite3* db, std::string_view sql) {
        ok_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text, so a pattern built in a local string may go
    // before step runs. After the first failed bind, the rest are skipped.
    Statement& bind(std::string_view text) {
        if (ok_)
            ok_ = sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bind(std::int64_t value) {
        if (ok_) ok_ = sqlite3_bind_int64(stmt_, next_++, value) == SQLITE_OK;
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
    bool ok_ = false;
};

// Only a value stored as TEXT counts; NULL or a number gives nothing. The length comes from
// sqlite3_column_bytes, so zero bytes inside the text are kept.
std::optional<std::string> text_column(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

// A value outside the 32-bit range also gives nothing; 3000000000, for example, makes its whole
// row fail to read.
std::optional<std::int32_t> int_column(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) != SQLITE_INTEGER) return std::nullopt;
    const std::int64_t v = sqlite3_column_int64(s, i);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The row in the ten columns' order, or nothing when a value has the wrong type.
std::optional<Puzzle> read_puzzle(sqlite3_stmt* s) {
    auto id = text_column(s, 0), fen = text_column(s, 1), moves = text_column(s, 2);
    auto rating = int_column(s, 3), rd = int_column(s, 4), popularity = int_column(s, 5),
         plays = int_column(s, 6);
    auto themes = text_column(s, 7), url = text_column(s, 8), tags = text_column(s, 9);
    if (!id || !fen || !moves || !rating || !rd || !popularity || !plays || !themes || !url || !tags)
        return std::nullopt;
    return Puzzle{std::move(*id), std::move(*fen), std::move(*moves),  *rating,         *rd,
                  *popularity,    *plays,          std::move(*themes), std::move(*url), std::move(*tags)};
}

// Every row of a statement, or nothing when a step fails or a row does not read.
std::optional<std::vector<Puzzle>> read_rows(Statement& statement) {
    // One row that does not read fails the whole result; no partial list is returned.
    std::vector<Puzzle> rows;
    for (;;) {
        const int rc = statement.step();
        if (rc == SQLITE_DONE) return rows;
        if (rc != SQLITE_ROW) return std::nullopt;
        auto puzzle = read_puzzle(statement.get());
        if (!puzzle) return std::nullopt;
        rows.push_back(std::move(*puzzle));
    }
}

// Whether the table holds the id; nothing when the lookup fails.
std::optional<bool> lookup(sqlite3* db, std::string_view puzzle_id) {
    // A row that does not read makes the lookup fail rather than count as present.
    Statement s(db, kLookup);
    s.bind(puzzle_id).bind(std::int64_t{1});
    const auto rows = read_rows(s);
    if (!rows) return std::nullopt;
    return !rows->empty();
}

// Success is only SQLITE_DONE; anything else is logged to stderr with SQLite's message, and the
// caller reads the code from the handle afterwards.
bool run(sqlite3* db, Statement& statement, const char* failure) {
    if (statement.step() == SQLITE_DONE) return true;
    std::fprintf(stderr, "%s: %s\n", failure, error_of(db).c_str());
    return false;
}

bool insert(sqlite3* db, const Puzzle& p) {
    Statement s(db, kInsert);
    s.bind(p.puzzle_id)
        .bind(p.fen)
        .bind(p.moves)
        .bind(std::int64_t{p.rating})
        .bind(std::int64_t{p.rd})
        .bind(std::int64_t{p.popularity})
        .bind(std::int64_t{p.nb_plays})
        .bind(p.themes)
        .bind(p.game_url)
        .bind(p.opening_tags);
    return run(db, s, "Error saving new favorite");
}

// Virtual machine steps between looks at the stop token: well under a millisecond of work.
constexpr int kStopCheckSteps = 1000;

// Called by SQLite every kStopCheckSteps steps; answering 1 interrupts the running statement, so
// its step fails with SQLITE_INTERRUPT.
int stop_requested(void* stop) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// A view named favs passes this check as well as a table.
const std::string kFavsTable =
    R"(SELECT 1 FROM "sqlite_master" WHERE "type" IN ('table', 'view') AND "name" = 'favs')";

// The rows of a search, or why there are none; a stop request fails it quietly.
FavoritesSearch searched(sqlite3* db, Statement& statement, const std::stop_token& stop) {
    auto rows = read_rows(statement);
    // After a stop request the failed rows come back as nothing with no failure, so no error is
    // shown.
    if (rows || stop.stop_requested()) return {std::move(rows), std::nullopt};
    // A row that does not read as a puzzle fails without an error of SQLite's own.
    const int error = sqlite3_errcode(db) == SQLITE_OK || sqlite3_errcode(db) == SQLITE_ROW
                          ? SQLITE_MISMATCH
                          : sqlite3_extended_errcode(db);
    return {std::nullopt, FavoritesFailure{favorites_problem(error), favorites_db_path().string()}};
}

std::string contains_pattern(std::string_view text) {
    return fmt::format("%{}%", text);
}

// Clamped so the signed bind cannot wrap: UINT64_MAX becomes INT64_MAX, which in effect means no
// limit.
std::int64_t limit_value(std::uint64_t limit) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(limit, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

void SqliteClose::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

FavoritesDb establish_favorites_db(int* error) {
    const fs::path path = favorites_db_path();
    std::error_code ec;
    // The template's copy, or without one an empty database file: private, like every file of ours.
    if (!fs::exists(path, ec) && !ec)
        runtime::create_private_file(path, runtime::read_file("tzq.db").value_or(std::string()));
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owning the handle before checking rc means returning nullptr closes the handle that SQLite
    // may hand back even on failure.
    FavoritesDb db(raw);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "Error connecting to database: %s\n",
                     raw ? error_of(raw).c_str() : sqlite3_errstr(rc));
        // Prefers the handle's extended code, which is finer than rc; rc is used only when no
        // handle came back.
        if (error) *error = raw ? sqlite3_extended_errcode(raw) : rc;
        return nullptr;
    }
    return db;
}

fs::path favorites_db_path() {
    return runtime::data_file_path("tzq.db");
}

FavoritesProblem favorites_problem(int sqlite_error) {
    // Masking keeps the primary code of an extended one: SQLITE_BUSY_SNAPSHOT (517) & 0xff is 5,
    // SQLITE_BUSY, so it counts as Locked.
    switch (sqlite_error & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FavoritesProblem::Locked;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:  // a statement the file's tables do not fit
        case SQLITE_MISMATCH:
            return FavoritesProblem::Damaged;
        case SQLITE_READONLY:
            return FavoritesProblem::ReadOnly;
        case SQLITE_FULL:
            return FavoritesProblem::NoSpace;
        default:
            return FavoritesProblem::Unreadable;
    }
}

std::string favorites_problem_text(const FavoritesFailure& failure) {
    const fs::path file = failure.file;
    switch (failure.problem) {
        case FavoritesProblem::Locked:
            return fmt::format("{} is locked by another program; try again later.", failure.file);
        case FavoritesProblem::Damaged:
            return fmt::format("{} is damaged: it is not a database Velmora can read.", failure.file);
        case FavoritesProblem::ReadOnly:
            // A folder that cannot be written to is named instead of the file, since SQLite also
            // writes its journal beside the database.
            if (::access(file.parent_path().c_str(), W_OK) != 0)
                return fmt::format("the folder {} is read-only.", file.parent_path().string());
            return fmt::format("{} is read-only.", failure.file);
        case FavoritesProblem::NoSpace:
            return "no space left on the device.";
        case FavoritesProblem::Unreadable:
            break;
    }
    return fmt::format("{} cannot be read.", failure.file);
}

bool is_favorite(std::string_view puzzle_id) {
    const FavoritesDb db = establish_favorites_db();
    return db && lookup(db.get(), puzzle_id).value_or(false);
}

void toggle_favorite(App& app) {
    // With no current puzzle there is nothing to toggle. The puzzle is copied, so the messages
    // below do not depend on app.puzzles.
    if (app.puzzle_index >= app.puzzles.size()) return;
    const Puzzle puzzle = app.puzzles[app.puzzle_index];
    app.favorite_failure.reset();
    // Stays false until the lookup succeeds, so a failure to open, to apply the schema or to look
    // up is worded as "not saved".
    bool removing = false;
    const auto fail = [&](int sqlite_error) {
        const FavoritesFailure failure{favorites_problem(sqlite_error), favorites_db_path().string()};
        app.favorite_failure = FavoriteToggleFailure{
            puzzle.puzzle_id, fmt::format("The favourite was not {}: {}", removing ? "removed" : "saved",
                                          favorites_problem_text(failure))};
    };
    // Stays SQLITE_CANTOPEN when establish_favorites_db fails before SQLite gives a code.
    int open_error = SQLITE_CANTOPEN;
    const FavoritesDb db = establish_favorites_db(&open_error);
    if (!db) return fail(open_error);
    // Writers wait up to kBusyWaitMs for a lock held by another connection before failing as
    // Locked.
    sqlite3_busy_timeout(db.get(), kBusyWaitMs);
    if (sqlite3_exec(db.get(), std::string(kSchema).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Error saving new favorite: %s\n", error_of(db.get()).c_str());
        return fail(sqlite3_extended_errcode(db.get()));
    }
    const auto found = lookup(db.get(), puzzle.puzzle_id);
    if (!found) {
        std::fprintf(stderr, "Error reading favorites: %s\n", error_of(db.get()).c_str());
        return fail(sqlite3_extended_errcode(db.get()));
    }
    removing = *found;
    bool done = false;
    // An id already present is removed, and an absent one is inserted, so each call flips the
    // state.
    if (*found) {
        Statement s(db.get(), kDelete);
        s.bind(puzzle.puzzle_id);
        done = run(db.get(), s, "Error removing favorite");
    } else {
        done = insert(db.get(), puzzle);
    }
    // The failure is recorded from the code left on the handle by the failed delete or insert.
    if (!done) fail(sqlite3_extended_errcode(db.get()));
}

FavoritesSearch find_favorites(const PuzzleSearchFilter& filter, std::stop_token stop) {
    const auto failed = [](int sqlite_error) {
        return FavoritesSearch{
            std::nullopt, FavoritesFailure{favorites_problem(sqlite_error), favorites_db_path().string()}};
    };
    int open_error = SQLITE_CANTOPEN;
    // Unlike toggle_favorite, no schema is applied here, so searching never creates the table.
    const FavoritesDb db = establish_favorites_db(&open_error);
    if (!db) return failed(open_error);
    sqlite3_busy_timeout(db.get(), kBusyWaitMs);
    // A file without the table holds no favourite yet.
    {
        Statement table(db.get(), kFavsTable);
        const int rc = table.step();
        if (rc == SQLITE_DONE) return {std::vector<Puzzle>{}, std::nullopt};
        if (rc != SQLITE_ROW) return failed(sqlite3_extended_errcode(db.get()));
    }
    // A stop request interrupts the query; the search then fails like any other.
    sqlite3_progress_handler(db.get(), kStopCheckSteps, stop_requested, &stop);
    const std::string theme = contains_pattern(puzzle_theme_key(filter.theme));
    if (filter.opening == OpeningFamily::Any) {
        Statement s(db.get(), kSearchA + std::string(kLimit));
        s.bind(std::int64_t{filter.min_rating})
            .bind(std::int64_t{filter.max_rating})
            .bind(std::int64_t{filter.min_popularity})
            .bind(theme)
            .bind(limit_value(filter.result_limit));
        return searched(db.get(), s, stop);
    }
    // A specific variation is matched by its own name; otherwise the family's tag name is used.
    const std::string opening = contains_pattern(is_specific_variation(filter.variation.name)
                                                     ? std::string_view(filter.variation.name)
                                                     : opening_tag_name(filter.opening));
    // Any other side value uses kSearchB and binds no url pattern, so the number of bound values
    // matches the chosen form.
    const bool by_side = filter.side == 1 || filter.side == 2;
    const std::string& form = filter.side == 1 ? kSearchC : filter.side == 2 ? kSearchD : kSearchB;
    Statement s(db.get(), form + std::string(kLimit));
    s.bind(std::int64_t{filter.min_rating})
        .bind(std::int64_t{filter.max_rating})
        .bind(std::int64_t{filter.min_popularity})
        .bind(theme)
        .bind(opening);
    if (by_side) s.bind("%black%");
    s.bind(limit_value(filter.result_limit));
    return searched(db.get(), s, stop);
}

Task search_favorites(PuzzleSearchFilter filter) {
    // The filter is moved into the worker's lambda, which owns its own copy; the stop token handed
    // to the lambda reaches find_favorites and so the progress handler.
    return Task::blocking(
        [filter = std::move(filter)](std::stop_token stop) -> Message {
            FavoritesSearch found = find_favorites(filter, stop);
            return msg::SearchFinished{std::move(found.puzzles), std::move(found.failure)};
        },
        msg::SearchFinished{std::nullopt});
}

}  // namespace velmora
