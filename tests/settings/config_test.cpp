/*
 * Tests the settings layer from the file up: parsing, the damaged and unreadable states, loading,
 * each writer and the process-wide cached record. Each test creates a TempDataDir and then calls
 * the settings functions with no path at all, so it relies on the sandbox to make its data folder
 * the one those functions use. Input files are built from the checked-in default file or the array
 * form by exact, single-occurrence text edits. Expected records start from default_settings() or
 * player_settings(), and per-case lambdas then set the values that change or fall back. Tests then
 * compare the parsed record, the file state, the loaded record and the file's bytes afterwards.
 */
#include "settings/config.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

// Failures show the record as its file.
void PrintTo(const TessaroConfig& config, std::ostream* out) {
    *out << settings_json(config);
}

namespace {

namespace fs = std::filesystem;

// The settings file of a fresh sandboxed data folder.
class TempDataDir {
  public:
    // The sandbox root lies outside the data folder, so WriteFailures can put a blocking file
    // there.
    const fs::path& root() const { return sandbox_.path(); }
    fs::path folder() const { return sandbox_.data_folder(); }
    fs::path settings_path() const { return folder() / "settings.json"; }

    // The data folder may not exist yet in a fresh sandbox, so it is created first;
    // create_directories does nothing when the folder is already there.
    void write(const std::string& text) const {
        fs::create_directories(folder());
        test::write_file(settings_path(), text);
    }
    // Gives nullopt when the file cannot be opened, which tells an absent file apart from an empty
    // one. Callers only use it on regular files, because opening a pipe for reading would block
    // until something wrote to it.
    std::optional<std::string> read() const {
        if (!std::ifstream(settings_path())) return std::nullopt;
        return test::read_file(settings_path());
    }
    // Gives names in directory order, unsorted; callers only compare the result with a
    // single-entry list, so the order never matters.
    std::vector<std::string> folder_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename());
        return names;
    }

  private:
    test::Sandbox sandbox_;
};

// The file a fresh install writes; @DATA@ stands for the data folder. The startup test checks the
// real program against the same file.
const std::string kDefaultFile =
    test::read_file(fs::path(VELMORA_SOURCE_DIR) / "tests" / "support" / "default_settings.json");

// The same defaults in the array form, without the token.
constexpr std::string_view kDefaultArray = R"([null, null, "depth 40", 1010.0, 680.0, false,
  "@DATA@/lichess_db_puzzle.csv", "Tamsel", 5000, true, true, false, false, "Blue", "English",
  50, 0, 4500, 0, "All", "Any", {"name": "Any_Variation", "family": "Any"}, "Any", null])";

// Fails the test unless `from` occurs exactly once, so an edit cannot silently hit the wrong place
// or miss. A second occurrence is looked for from at + 1, so even an overlapping repeat counts. A
// missing `from` leaves the text unchanged.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "ambiguous edit: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

using Edits = std::vector<std::pair<std::string_view, std::string_view>>;

// The @DATA@ placeholder is only replaced when present, because replaced() would fail on bases
// without it, such as "5". Edits run in order on the already substituted text, so each later edit
// must match what the earlier ones produced.
std::string edited(std::string_view base, const TempDataDir& dir, const Edits& edits) {
    std::string text(base);
    if (text.find("@DATA@") != std::string::npos) text = replaced(text, "@DATA@", dir.folder().string());
    for (const auto& [from, to] : edits) text = replaced(text, from, to);
    return text;
}

// Splits on '\n' with getline; a last line without its line end is still kept, and no empty entry
// follows a final line end.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// With no file present, the first load must return the defaults and write the default file byte
// for byte.
TEST(SettingsFile, FirstLoadWritesTheDefaultFile) {
    TempDataDir dir;
    const TessaroConfig loaded = load_settings();

    EXPECT_EQ(loaded, default_settings());
    // The default puzzle path lies inside the data folder, which is why the expected file carries
    // @DATA@ rather than a fixed path.
    EXPECT_EQ(loaded.puzzle_db_location, (dir.folder() / "lichess_db_puzzle.csv").string());
    EXPECT_EQ(dir.read(), edited(kDefaultFile, dir, {}));
}

// Each case damages one value of the default file, so whatever falls back, the record is the
// default one; what survives of a file with other values is ReadsWhatCanBeRead's affair.
TEST(SettingsFile, DamageIsFoundAndLoadingLeavesTheFileUntouched) {
    struct Case {
        const char* name;
        std::string_view base;
        Edits edits;
    };
    const std::string_view file = kDefaultFile;
    const std::string_view array = kDefaultArray;
    // Cases that damage numbers hinge on the field types: 5000 is search_results_limit, which
    // takes no sign, fraction or exponent, and 2147483648 and -2147483649 are each one step
    // outside the 32-bit signed range of export_pgs and last_min_popularity. In the array form, 24
    // values fill the fields from engine_path to trainer_book_path, so 26 values are more than the
    // form allows.
    const Case cases[] = {
        {"enumeration name in lower case", file, {{"\"Blue\"", "\"blue\""}}},
        {"display text for a piece set", file, {{"\"Tamsel\"", "\"tamsel\""}}},
        {"unknown theme", file, {{"\"All\"", "\"Everything\""}}},
        {"side in lower case", file, {{"\"last_opening_side\": \"Any\"", "\"last_opening_side\": \"any\""}}},
        {"enumeration as a number", file, {{"\"English\"", "0"}}},
        {"duplicate key",
         file,
         {{"\"lang\": \"English\",", "\"lang\": \"English\",\n  \"lang\": \"English\","}}},
        {"duplicate key in the variation",
         file,
         {{"\"family\": \"Any\"", "\"family\": \"Any\", \"family\": \"Any\""}}},
        {"variation without family", file, {{",\n    \"family\": \"Any\"", ""}}},
        {"variation of an unknown family", file, {{"\"family\": \"Any\"", "\"family\": \"Nowhere\""}}},
        {"variation array of three",
         array,
         {{R"({"name": "Any_Variation", "family": "Any"})", R"(["a", "Any", "b"])"}}},
        {"variation array of one", array, {{R"({"name": "Any_Variation", "family": "Any"})", R"(["a"])"}}},
        {"negative unsigned number", file, {{"5000", "-1"}}},
        {"fraction in an integer field", file, {{"5000", "5000.0"}}},
        {"exponent in an integer field", file, {{"5000", "5e3"}}},
        {"signed number above range", file, {{"\"export_pgs\": 50", "\"export_pgs\": 2147483648"}}},
        {"signed number below range",
         file,
         {{"\"last_min_popularity\": 0", "\"last_min_popularity\": -2147483649"}}},
        {"text for a number", file, {{"4500", "\"4500\""}}},
        {"text for a boolean", file, {{"\"play_sound\": true", "\"play_sound\": \"true\""}}},
        {"number for a boolean", file, {{"\"maximized\": false", "\"maximized\": 0"}}},
        {"null for a required text", file, {{"\"depth 40\"", "null"}}},
        {"null for the token", file, {{"\"lichess_api_token\": \"\"", "\"lichess_api_token\": null"}}},
        {"number for an optional text", file, {{"\"engine_path\": null", "\"engine_path\": 5"}}},
        {"null for a float", file, {{"1010.0", "null"}}},
        {"second value after the object", file, {{"\n}", "\n} {}"}}},
        {"text after the object", file, {{"\n}", "\n}x"}}},
        {"truncated", file, {{"\n}", "\n"}}},
        {"comment", file, {{"{\n  \"engine_path\"", "{\n  // settings\n  \"engine_path\""}}},
        {"trailing comma", file, {{"\"lichess_api_token\": \"\"", "\"lichess_api_token\": \"\","}}},
        {"array of 26 values", array, {{", \"Any\", null]", ", \"Any\", null, \"\", 1]"}}},
        {"top-level text", "\"settings\"", {}},
        {"top-level number", "5", {}},
        {"empty file", "", {}},
        {"white space only", " \n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so no file or .bad copy from an earlier case can affect
        // the next.
        TempDataDir dir;
        const std::string text = edited(c.base, dir, c.edits);
        dir.write(text);

        const ParsedSettings parsed = parse_settings(text);
        EXPECT_TRUE(parsed.damaged);
        EXPECT_EQ(parsed.config, default_settings());
        // read_settings_file must report the damage on its own terms, apart from parse_settings,
        // which only flags it.
        EXPECT_EQ(read_settings_file().state, SettingsFileState::Damaged);
        EXPECT_EQ(load_settings(), default_settings());
        // Loading neither rewrites a damaged file nor copies it aside; the later tests show that
        // only check_settings_file and the writers create settings.json.bad.
        EXPECT_EQ(dir.read(), text);
        EXPECT_EQ(dir.folder_entries(), std::vector<std::string>{"settings.json"});
    }
}

TEST(SettingsFile, AcceptsEveryAllowedForm) {
    struct Case {
        const char* name;
        std::string_view base;
        Edits edits;
        std::function<void(TessaroConfig&)> expect;
    };
    const std::string_view file = kDefaultFile;
    const std::string_view array = kDefaultArray;
    // Used by cases whose input must read back exactly as the defaults.
    const auto unchanged = [](TessaroConfig&) {};
    // Worked example for the float case: 1234 reads as 1234.0f, while 6.8e2 is 680, the default
    // height, so only window_width changes. For the array cases, the form holds 24 values up to
    // trainer_book_path; removing the last null gives 23 and leaves that path at its null default,
    // and a 25th value fills lichess_api_token.
    const Case cases[] = {
        {"the default file", file, {}, unchanged},
        {"unknown keys skipped",
         file,
         {{"\"lang\": \"English\",", "\"lang\": \"English\", \"foo\": {\"a\": [1, {\"b\": null}]},"},
          {"\"family\": \"Any\"", "\"family\": \"Any\", \"extra\": true"}},
         unchanged},
        {"side null",
         file,
         {{"\"last_opening_side\": \"Any\"", "\"last_opening_side\": null"}},
         [](TessaroConfig& c) { c.last_opening_side.reset(); }},
        {"side missing",
         file,
         {{"  \"last_opening_side\": \"Any\",\n", ""}},
         [](TessaroConfig& c) { c.last_opening_side.reset(); }},
        {"optional keys missing",
         file,
         {{"{\n  \"engine_path\": null,\n  \"pgn_database_path\": null,", "{"},
          {"  \"trainer_book_path\": null,\n", ""},
          {",\n  \"lichess_api_token\": \"\"", ""}},
         unchanged},
        {"keys in another order",
         file,
         {{"{\n  \"engine_path\": null,", "{"},
          {"\"lang\": \"English\",", "\"lang\": \"English\",\n  \"engine_path\": \"/usr/games/stockfish\","}},
         [](TessaroConfig& c) { c.engine_path = "/usr/games/stockfish"; }},
        {"floats written as integers or with exponents",
         file,
         {{"1010.0", "1234"}, {"680.0", "6.8e2"}},
         [](TessaroConfig& c) { c.window_width = 1234.0f; }},
        {"float beyond range saturates",
         file,
         {{"1010.0", "1e300"}},
         [](TessaroConfig& c) { c.window_width = FLT_MAX; }},
        {"negative popularity",
         file,
         {{"\"last_min_popularity\": 0", "\"last_min_popularity\": -50"}},
         [](TessaroConfig& c) { c.last_min_popularity = -50; }},
        {"numbers at the edges of their range",
         file,
         {{"5000", "18446744073709551615"},
          {"\"export_pgs\": 50", "\"export_pgs\": 2147483647"},
          {"\"last_min_rating\": 0", "\"last_min_rating\": -2147483648"}},
         [](TessaroConfig& c) {
             // The u suffix is needed because 2^64 - 1 fits no signed integer type.
             c.search_results_limit = 18446744073709551615u;
             c.export_pgs = 2147483647;
             // Written as a subtraction because the literal 2147483648 does not fit in int, so
             // negating it would yield a wider type; this form keeps the int minimum.
             c.last_min_rating = -2147483647 - 1;
         }},
        {"variation as an array",
         file,
         {{"{\n    \"name\": \"Any_Variation\",\n    \"family\": \"Any\"\n  }",
           "[\"Sicilian_Defense_Najdorf_Variation\", \"Sicilian\"]"}},
         [](TessaroConfig& c) {
             // The array form gives the variation as [name, family], in that order.
             c.last_variation = {"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian};
         }},
        {"variation keys reversed",
         file,
         {{"\"name\": \"Any_Variation\",\n    \"family\": \"Any\"",
           "\"family\": \"Benoni\", \"name\": \"x\""}},
         [](TessaroConfig& c) {
             // In object form the two keys may come in either order.
             c.last_variation = {"x", OpeningFamily::Benoni};
         }},
        {"surrounding white space",
         file,
         {{"{\n  \"engine_path\"", " \t\r\n{\n  \"engine_path\""}, {"\n}", "\n}\r\n\t "}},
         unchanged},
        {"array form without the token", array, {}, unchanged},
        {"duplicate unknown key: skipped like any unknown key",
         file,
         {{"\"lang\": \"English\",", "\"lang\": \"English\", \"foo\": 1, \"foo\": 1,"}},
         unchanged},
        {"byte order mark", file, {{"{\n  \"engine_path\"", "\xEF\xBB\xBF{\n  \"engine_path\""}}, unchanged},
        {"required key missing: its default",
         file,
         {{"  \"maximized\": false,\n", ""}, {"\"play_sound\": true", "\"play_sound\": false"}},
         [](TessaroConfig& c) { c.play_sound = false; }},
        {"array of 23 values", array, {{", \"Any\", null]", ", \"Any\"]"}}, unchanged},
        {"array form with the token",
         array,
         {{", \"Any\", null]", ", \"Any\", null, \"lip_secret\"]"}},
         [](TessaroConfig& c) { c.lichess_api_token = "lip_secret"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir dir;
        const std::string text = edited(c.base, dir, c.edits);
        dir.write(text);
        // The expectation starts from the defaults, so each case states only the fields its edits
        // change.
        TessaroConfig expected = default_settings();
        c.expect(expected);

        const ParsedSettings parsed = parse_settings(text);
        EXPECT_FALSE(parsed.damaged);
        EXPECT_EQ(parsed.config, expected);
        EXPECT_EQ(read_settings_file().state, SettingsFileState::Read);
        EXPECT_EQ(load_settings(), expected);
        EXPECT_EQ(dir.read(), text);  // a good file is not rewritten by loading
    }
}

// A player's settings: every value differs from its default.
TessaroConfig player_settings() {
    // Every field is set away from its default, so any value that falls back or leaks through
    // shows up when records are compared; -3 and -50 also check that negative values are kept.
    TessaroConfig c = default_settings();
    c.engine_path = "/usr/games/stockfish";
    c.pgn_database_path = "/home/p/games.pgn";
    c.engine_limit = "movetime 500";
    c.window_width = 1200.0f;
    c.window_height = 800.0f;
    c.maximized = true;
    c.puzzle_db_location = "/home/p/puzzles.csv";
    c.piece_theme = PieceTheme::FontAlpha;
    c.search_results_limit = 300;
    c.play_sound = false;
    c.auto_load_next = false;
    c.flip_board = true;
    c.show_coordinates = true;
    c.board_theme = BoardTheme::MonochromeGreyDark;
    c.lang = Language::Dutch;
    c.export_pgs = -3;
    c.last_min_rating = 1200;
    c.last_max_rating = 2200;
    c.last_min_popularity = -50;
    c.last_theme = PuzzleTheme::AtackingF2F7;
    c.last_opening = OpeningFamily::Sicilian;
    c.last_variation = {"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian};
    c.last_opening_side = OpeningSide::White;
    c.trainer_book_path = "/home/p/book.bin";
    c.lichess_api_token = "lip_secret";
    return c;
}

// The player's file damaged in the ways such files are found, and what still reads of each.
struct Damage {
    // Names the damage in traces.
    const char* name;
    // Takes the player's file text and returns the damaged text.
    std::function<std::string(std::string)> damage;
    std::function<void(TessaroConfig&)> lost;  // the values that fall back
    // False only where the text still parses cleanly, as with a leading byte order mark; writers
    // then make no .bad copy.
    bool damaged = true;
};

// defaults is captured by value, because the lambdas outlive this function.
std::vector<Damage> damages() {
    const TessaroConfig defaults = default_settings();
    // Keeps the text up to the first occurrence of the key; if the key is absent, find returns
    // npos and the whole text is kept.
    const auto cut_before = [](std::string text, std::string_view key) {
        return text.substr(0, text.find(key));
    };
    return {
        {"byte order mark", [](std::string t) { return "\xEF\xBB\xBF" + t; }, [](TessaroConfig&) {}, false},
        {"trailing comma",
         [](std::string t) { return replaced(t, "\"lip_secret\"\n}", "\"lip_secret\",\n}"); },
         [](TessaroConfig&) {}},
        {"truncated in the variation", [=](std::string t) { return cut_before(t, "Najdorf"); },
         [=](TessaroConfig& c) {
             // The cut falls inside the variation name, so the variation and every field written
             // after it fall back.
             c.last_variation = defaults.last_variation;
             // The default side is not what is expected here; a missing side reads as none.
             c.last_opening_side.reset();  // missing: no side filter
             c.trainer_book_path = defaults.trainer_book_path;
             c.lichess_api_token = defaults.lichess_api_token;
         }},
        {"one value of the wrong type",
         [](std::string t) { return replaced(t, "\"play_sound\": false", "\"play_sound\": \"false\""); },
         [=](TessaroConfig& c) { c.play_sound = defaults.play_sound; }},
        {"one value out of range",
         [](std::string t) { return replaced(t, "\"export_pgs\": -3", "\"export_pgs\": 2147483648"); },
         [=](TessaroConfig& c) { c.export_pgs = defaults.export_pgs; }},
        {"a stray Latin-1 byte",
         [](std::string t) { return replaced(t, "/home/p/book.bin", "/home/p/b\xF6ok.bin"); },
         [=](TessaroConfig& c) {
             // The stray byte sits inside trainer_book_path, so that path and the token written
             // after it fall back while every field before them still reads.
             c.trainer_book_path = defaults.trainer_book_path;
             c.lichess_api_token = defaults.lichess_api_token;
         }},
        {"NUL bytes in place of the end",
         [=](std::string t) { return cut_before(t, "\"lang\"") + std::string(64, '\0'); },
         [=](TessaroConfig& c) {
             // Snapshot of the player's values; the record is then reset to the defaults and only
             // the fields written before "lang" are copied back, since the NUL bytes end the
             // readable part there.
             const TessaroConfig kept = c;
             c = defaults;
             c.last_opening_side.reset();
             c.engine_path = kept.engine_path;
             c.pgn_database_path = kept.pgn_database_path;
             c.engine_limit = kept.engine_limit;
             c.window_width = kept.window_width;
             c.window_height = kept.window_height;
             c.maximized = kept.maximized;
             c.puzzle_db_location = kept.puzzle_db_location;
             c.piece_theme = kept.piece_theme;
             c.search_results_limit = kept.search_results_limit;
             c.play_sound = kept.play_sound;
             c.auto_load_next = kept.auto_load_next;
             c.flip_board = kept.flip_board;
             c.show_coordinates = kept.show_coordinates;
             // board_theme is the last field before lang, so it is the last one kept.
             c.board_theme = kept.board_theme;
         }},
        {"a key given twice",
         [](std::string t) {
             // The expected value is the default language, neither of the two given, so a
             // duplicated key makes that one value fall back while the others still read.
             return replaced(t, "\"lang\": \"Dutch\",", "\"lang\": \"Dutch\", \"lang\": \"French\",");
         },
         [=](TessaroConfig& c) { c.lang = defaults.lang; }},
    };
}

TEST(SettingsFile, ReadsWhatCanBeReadOfADamagedFile) {
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        TempDataDir dir;
        // The damage edits match the exact text settings_json writes, such as "\"play_sound\":
        // false", which is why the file is built from it rather than written by hand.
        const std::string text = d.damage(settings_json(player_settings()));
        dir.write(text);
        TessaroConfig expected = player_settings();
        d.lost(expected);

        const ParsedSettings parsed = parse_settings(text);
        // The damaged flag must match the case, so the byte order mark case must parse as
        // undamaged.
        EXPECT_EQ(parsed.damaged, d.damaged);
        EXPECT_EQ(parsed.config, expected);
        EXPECT_EQ(load_settings(), expected);
        EXPECT_EQ(dir.read(), text);
    }
}

// Every writer keeps a damaged file as settings.json.bad before it replaces it; what still read
// stays in settings.json beside the writer's own change.
TEST(SettingsFile, EachDamagedFileSurvivesEveryWriter) {
    struct Writer {
        const char* name;
        std::function<void()> write;
        std::function<void(TessaroConfig&)> change;
    };
    const Writer writers[] = {
        {"closing the window", [] { save_window_settings(800, 600, false); },
         [](TessaroConfig& c) {
             c.window_width = 800;
             c.window_height = 600;
             c.maximized = false;
         }},
        {"choosing the engine", [] { change_settings([](TessaroConfig& c) { c.engine_path = "/opt/sf"; }); },
         [](TessaroConfig& c) { c.engine_path = "/opt/sf"; }},
        {"saving a whole record", [] { save_settings(default_settings()); },
         [](TessaroConfig& c) { c = default_settings(); }},
    };
    // Eight damages times three writers gives 24 combinations, each in a fresh folder.
    for (const Damage& d : damages()) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(d.name) + ", " + w.name);
            TempDataDir dir;
            const std::string text = d.damage(settings_json(player_settings()));
            dir.write(text);
            TessaroConfig expected = player_settings();
            d.lost(expected);
            w.change(expected);

            // Writers must print nothing when they set a damaged file aside and replace it.
            testing::internal::CaptureStderr();
            w.write();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            // After any writer runs, the file must read cleanly again.
            EXPECT_EQ(read_settings_file().state, SettingsFileState::Read);
            EXPECT_EQ(load_settings(), expected);
            const fs::path bad = dir.folder() / "settings.json.bad";
            // An undamaged file, like the one with a byte order mark, must not be copied aside; a
            // damaged one must be kept byte for byte as .bad.
            if (d.damaged) {
                EXPECT_EQ(test::read_file(bad), text);
            } else {
                EXPECT_FALSE(fs::exists(bad));
            }
        }
    }
}

// A file that cannot be read, or cannot be copied aside, is never replaced.
TEST(SettingsFile, AFileThatCannotBeReadOrCopiedIsNeverReplaced) {
    struct Case {
        const char* name;
        std::function<void(const TempDataDir&)> arrange;
        // True where the file still parses partly, so the load must give what parse_settings reads
        // of it rather than the defaults.
        bool damaged = false;
    };
    const Case cases[] = {
        {"a pipe", [](const TempDataDir& dir) { ::mkfifo(dir.settings_path().c_str(), 0600); }},
        {"over a megabyte",
         [](const TempDataDir& dir) {
             // 2 << 20 is 2,097,152 bytes, twice a megabyte, so the size alone makes the file
             // unreadable.
             dir.write(R"({"engine_path": ")" + std::string(2 << 20, 'x') + R"("})");
         }},
        {"damaged, and the copy cannot be made",
         [](const TempDataDir& dir) {
             // The closing brace is missing, so the file is damaged, yet engine_path still reads.
             dir.write(R"({"engine_path": "/usr/games/stockfish",)");
             // A non-empty folder takes the .bad name, so there is nowhere to put the copy.
             fs::create_directories(dir.folder() / "settings.json.bad" / "inside");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir dir;
        // The pipe case calls mkfifo directly, which needs the folder to exist.
        fs::create_directories(dir.folder());
        c.arrange(dir);
        // The type is recorded so the test can check afterwards that a pipe is still a pipe.
        const auto before = fs::status(dir.settings_path()).type();
        // Only a regular file is read, since opening the pipe would block with no writer on the
        // other end.
        const auto bytes = fs::is_regular_file(dir.settings_path()) ? dir.read() : std::nullopt;

        // Even the damaged file counts as unreadable here, because it cannot be copied aside.
        EXPECT_EQ(check_settings_file(), SettingsNotice::Unreadable);
        EXPECT_EQ(write_settings_file(default_settings()).status, SettingsWriteStatus::NotReplaced);
        save_window_settings(800, 600, true);
        testing::internal::CaptureStderr();
        // change_settings is the writer that reports its failure on standard error, while
        // save_window_settings stays silent.
        change_settings([](TessaroConfig& config) { config.engine_path = "/opt/sf"; });
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error saving config: "), std::string::npos);
        // What a damaged file holds is still read; of an unreadable one, nothing.
        const TessaroConfig loaded = c.damaged ? parse_settings(*bytes).config : default_settings();
        EXPECT_EQ(load_settings(), loaded);

        // Neither the file's type nor, below, its bytes may change after all these writes.
        EXPECT_EQ(fs::status(dir.settings_path()).type(), before);
        if (bytes) {
            EXPECT_EQ(dir.read(), bytes);
        }
    }
}

TEST(SettingsFile, AFileOfModeZeroIsNeverReplaced) {
    // Root can read a file of mode 000, so the unreadable state could not arise.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads a file of mode 000; the unreadable file is tested "
                        "as a pipe and as a file over a megabyte";
    }
    TempDataDir dir;
    const std::string player = settings_json(player_settings());
    dir.write(player);
    ::chmod(dir.settings_path().c_str(), 0);
    EXPECT_EQ(read_settings_file().state, SettingsFileState::Unreadable);
    EXPECT_EQ(check_settings_file(), SettingsNotice::Unreadable);
    save_window_settings(800, 600, true);
    EXPECT_EQ(write_settings_file(default_settings()).status, SettingsWriteStatus::NotReplaced);
    ::chmod(dir.settings_path().c_str(), 0600);
    EXPECT_EQ(dir.read(), player);
}

TEST(SettingsFile, TheStartKeepsADamagedFileAsideAtOnce) {
    TempDataDir dir;
    // The comma after the closing brace makes the whole file damaged.
    const std::string damaged = settings_json(player_settings()) + ",";
    dir.write(damaged);
    // check_settings_file copies the damaged file aside at once, but leaves settings.json in
    // place.
    EXPECT_EQ(check_settings_file(), SettingsNotice::KeptAsBad);
    EXPECT_EQ(test::read_file(dir.folder() / "settings.json.bad"), damaged);
    EXPECT_EQ(dir.read(), damaged);  // replaced only by the first writer

    dir.write(settings_json(player_settings()));
    // A good file and an absent file both give no notice.
    EXPECT_EQ(check_settings_file(), SettingsNotice::None);
    fs::remove(dir.settings_path());
    EXPECT_EQ(check_settings_file(), SettingsNotice::None);
}

// Writers on several threads at once lose none of each other's changes.
TEST(SettingsFile, WritersTakeTurns) {
    TempDataDir dir;
    // A file exists first, so every thread changes a stored record rather than racing to create
    // one.
    save_settings(default_settings());
    using Set = void (*)(TessaroConfig&, int);
    // Each setter owns a different field, so the end state is fixed: every field holds the last
    // round's value, 20. A read-modify-write that was not taken in turns could let one thread's
    // save put back another field's older value.
    const Set setters[] = {
        [](TessaroConfig& c, int i) { c.engine_path = std::to_string(i); },
        [](TessaroConfig& c, int i) { c.pgn_database_path = std::to_string(i); },
        [](TessaroConfig& c, int i) { c.engine_limit = std::to_string(i); },
        [](TessaroConfig& c, int i) { c.trainer_book_path = std::to_string(i); },
        [](TessaroConfig& c, int i) { c.lichess_api_token = std::to_string(i); },
        [](TessaroConfig& c, int i) { c.export_pgs = i; },
    };
    constexpr int kRounds = 20;
    std::vector<std::thread> writers;
    for (const Set set : setters) {
        writers.emplace_back([set] {
            // The inner lambda captures i by reference, which works because change_settings calls
            // it before returning.
            for (int i = 1; i <= kRounds; ++i) change_settings([&](TessaroConfig& c) { set(c, i); });
        });
    }
    for (auto& w : writers) w.join();
    TessaroConfig expected = default_settings();
    for (const Set set : setters) set(expected, kRounds);
    EXPECT_EQ(load_settings(), expected);
}

TEST(SettingsFile, AStoppedLoadWritesNothing) {
    TempDataDir dir;
    std::stop_source stop;
    // The stop is requested before the load starts, so the load stops before it would write the
    // default file, as a first load otherwise does.
    stop.request_stop();
    EXPECT_EQ(load_settings(stop.get_token()), default_settings());
    EXPECT_FALSE(fs::exists(dir.settings_path()));
}

TEST(SettingsFile, EveryFieldSurvivesTheRoundTrip) {
    TempDataDir dir;
    // The player's settings with texts that need escaping, awkward numbers and the absent values.
    TessaroConfig sample = player_settings();
    // Quotes, backslashes, a line break, a tab, non-ASCII text and a control byte all need
    // escaping when written as JSON text.
    sample.engine_path = "/opt/engines/stockfish \"16\"";
    sample.pgn_database_path = "C:\\games\\mine.pgn";
    // 1010.5 is exact in a float, while 0.1f is not; the file must still say 0.1, as checked
    // below.
    sample.window_width = 1010.5f;
    sample.window_height = 0.1f;
    sample.puzzle_db_location = "/data/puzzles\n\tcsv é ♞";
    // An absent side is written as null and an empty trainer path as "", and the two must read
    // back apart from each other.
    sample.last_opening_side = std::nullopt;
    sample.trainer_book_path = "";
    sample.lichess_api_token = "lip_0123\x01";

    // Every value line differs from the defaults, so every field is really exercised; only the
    // braces and the variation's key line are shared.
    const auto sample_lines = lines_of(settings_json(sample));
    const auto default_lines = lines_of(settings_json(default_settings()));
    // Absent values are still written as lines, so both records give the same number of lines and
    // can be compared line by line by index.
    ASSERT_EQ(sample_lines.size(), default_lines.size());
    int shared = 0;
    for (std::size_t i = 0; i < sample_lines.size(); ++i) shared += sample_lines[i] == default_lines[i];
    EXPECT_EQ(shared, 4);

    save_settings(sample);
    EXPECT_EQ(load_settings(), sample);
    const std::string text = dir.read().value_or("");
    EXPECT_NE(text.find("  \"last_min_popularity\": -50,\n"), std::string::npos);
    EXPECT_NE(text.find("  \"window_width\": 1010.5,\n  \"window_height\": 0.1,\n"), std::string::npos);
    EXPECT_NE(text.find("  \"last_opening_side\": null,\n  \"trainer_book_path\": \"\",\n"),
              std::string::npos);
    EXPECT_NE(text.find(R"("lip_0123\u0001")"), std::string::npos);
}

TEST(SettingsFile, SavingDropsUnknownKeys) {
    TempDataDir dir;
    // The unknown key is read without complaint, but saving writes from the record, so the key is
    // gone afterwards.
    dir.write(
        edited(kDefaultFile, dir, {{"\"lang\": \"English\",", "\"lang\": \"English\",\n  \"foo\": 1,"}}));
    save_settings(load_settings());
    EXPECT_EQ(dir.read(), edited(kDefaultFile, dir, {}));
}

TEST(SettingsFile, WrittenAtomicallyWithOwnerOnlyAccess) {
    TempDataDir dir;
    struct stat info {};

    // The first load creates the default file with owner-only access.
    load_settings();  // creates the file
    ASSERT_EQ(::stat(dir.settings_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ::chmod(dir.settings_path().c_str(), 0644);
    TessaroConfig changed = default_settings();
    changed.lichess_api_token = "lip_secret";
    save_settings(changed);
    ASSERT_EQ(::stat(dir.settings_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(load_settings(), changed);
    EXPECT_EQ(dir.folder_entries(), std::vector<std::string>{"settings.json"});  // no temporary file left
}

TEST(SettingsFile, WriteFailures) {
    TempDataDir dir;

    // A folder where the file should be: unreadable, so loading neither replaces nor reports it.
    fs::create_directories(dir.settings_path() / "inside");
    EXPECT_EQ(load_settings(), default_settings());
    EXPECT_TRUE(fs::is_directory(dir.settings_path() / "inside"));

    EXPECT_EQ(write_settings_file(default_settings()).status, SettingsWriteStatus::NotReplaced);
    testing::internal::CaptureStderr();
    save_settings(default_settings());
    const std::string reported = testing::internal::GetCapturedStderr();
    // rfind with position 0 checks the message only as a prefix; the next check demands a reason
    // after it.
    EXPECT_EQ(reported.rfind("Error saving config: ", 0), 0u) << reported;
    EXPECT_GT(reported.size(), std::string("Error saving config: \n").size());
    EXPECT_EQ(reported.back(), '\n');

    testing::internal::CaptureStderr();
    // Saving the window settings over an unreadable file fails silently and leaves no .bad copy or
    // temporary file behind.
    save_window_settings(800, 600, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.folder_entries(), std::vector<std::string>{"settings.json"});

    // A data folder that cannot be created: nothing is written and nothing is said.
    const fs::path blocker = dir.root() / "blocker";
    // A plain file takes the place the data folder would be created under.
    std::ofstream(blocker) << "a file, not a folder";
    ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    EXPECT_EQ(write_settings_file(default_settings()).status, SettingsWriteStatus::CreateFailed);
    testing::internal::CaptureStderr();
    // A create failure is not reported by any of the three calls.
    EXPECT_EQ(load_settings(), default_settings());
    save_settings(default_settings());
    save_window_settings(800, 600, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SettingsFile, SaveWindowSettingsKeepsTheOtherKeys) {
    TempDataDir dir;
    TessaroConfig stored = default_settings();
    stored.lang = Language::French;
    stored.lichess_api_token = "lip_secret";
    // The language and token are stored so the test can see that the window save keeps them.
    save_settings(stored);

    save_window_settings(800.5f, 600.0f, true);
    TessaroConfig expected = stored;
    expected.window_width = 800.5f;
    expected.window_height = 600.0f;
    expected.maximized = true;
    EXPECT_EQ(load_settings(), expected);

    fs::remove(dir.settings_path());
    // With no file present, the window save starts from the defaults and changes only the window
    // size; the maximized flag keeps its default.
    save_window_settings(640.0f, 480.0f, false);
    expected = default_settings();
    expected.window_width = 640.0f;
    expected.window_height = 480.0f;
    EXPECT_EQ(load_settings(), expected);
}

// Runs in a fresh process so that this is the first use of settings().
void exit_with_settings_loaded_once() {
    bool ok = true;
    {
        // The folder lives in an inner block because std::exit does not run the destructors of
        // local objects.
        TempDataDir dir;
        TessaroConfig stored = default_settings();
        stored.window_width = 1234.0f;
        save_settings(stored);

        std::vector<const TessaroConfig*> seen(8);
        std::vector<std::thread> readers;
        // Eight threads make the first call to settings() at once; all must get the same record,
        // loaded once with the saved width of 1234.
        for (auto& slot : seen) readers.emplace_back([&slot] { slot = &settings(); });
        for (auto& reader : readers) reader.join();
        for (const auto* s : seen) ok = ok && s == seen.front() && s->window_width == 1234.0f;

        stored.window_width = 999.0f;
        // A save after the first load must not change the cached record or its address.
        save_settings(stored);
        ok = ok && &settings() == seen.front() && settings().window_width == 1234.0f;
    }
    // The result leaves the child process only through its exit code, which EXPECT_EXIT checks.
    std::exit(ok ? 0 : 1);
}

TEST(SettingsFile, ProcessSettingsLoadOnceAndNeverReload) {
    // The threadsafe style runs the statement in a freshly started copy of the test program, so
    // settings() has not been called yet there; the fast style forks this process and would
    // inherit any record it already holds.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_with_settings_loaded_once(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmora
