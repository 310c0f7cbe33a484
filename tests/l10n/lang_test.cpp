/*
 * Checks how translations are loaded and looked up. load_translation_bundle reads one Fluent file
 * per language below a given root and writes each failure as one line to the stream it is handed.
 * translate formats a message of a bundle, or gives the id back when no message with a value has
 * it. Most tests build their files in a temporary folder and load them through the local load
 * helper, while the shipped-translation tests read the source tree's resources. Only the last test
 * uses the process-wide bundles, which it reaches by moving the working folder and redirecting
 * std::cerr for its duration.
 */
#include "l10n/lang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The languages the shipped-file tests loop over; a language left out here is never checked
// against the program's ids.
constexpr Language kLanguages[] = {Language::English, Language::Portuguese, Language::Spanish,
                                   Language::French,  Language::Chinese,    Language::Dutch};

const fs::path kShippedTranslations = fs::path(VELMORA_SOURCE_DIR) / "resources" / "translations";

// Writes `content` at `relative` below `root`, making the folders on the way.
void write_below(const test::TempFolder& root, const fs::path& relative, const std::string& content) {
    // Creating the parent first lets callers pass a nested path such as "cn/tzq.ftl" under an
    // empty temporary folder; create_directories does nothing when the folder already exists.
    fs::create_directories((root.path() / relative).parent_path());
    test::write_file(root.path() / relative, content);
}

// Pairs the loaded bundle with all the text the loader wrote to its error stream, so a test can
// check both the bundle and the exact failure lines.
struct Loaded {
    fluent::Bundle bundle;
    std::string errors;
};

Loaded load(Language language, const fs::path& root) {
    std::ostringstream errors;
    fluent::Bundle bundle = load_translation_bundle(language, root, errors);
    return {std::move(bundle), errors.str()};
}

// Each case sets up one way a language's file can fail, then expects exactly one error line, an
// empty bundle that still carries the language's locale, and lookups that fall back to the id.
TEST(TranslationBundle, EachFailureIsOneLineAndLeavesTheLanguageEmpty) {
    struct Case {
        const char* name;
        Language language;
        std::optional<std::string> file;  // none: the file is missing
        const char* error;
    };
    // Expected texts are compared verbatim, including the code each message names, which need not
    // be the folder's: Spanish is read from "es" (see the next test) while its message says "ES".
    // The two byte strings are not valid UTF-8 and count as read failures, not parse failures.
    const Case cases[] = {
        {"English missing", Language::English, std::nullopt, "Failed to read en-US translation file"},
        {"Portuguese missing", Language::Portuguese, std::nullopt, "Failed to read pt-BR translation file"},
        {"Spanish missing", Language::Spanish, std::nullopt, "Failed to read ES translation file"},
        {"French missing", Language::French, std::nullopt, "Failed to read FR translation file"},
        {"Chinese missing", Language::Chinese, std::nullopt, "Failed to read CN translation file"},
        {"Dutch missing", Language::Dutch, std::nullopt, "Failed to read NL translation file"},
        {"not UTF-8", Language::English, "white = Wei\xdf\n", "Failed to read en-US translation file"},
        {"overlong UTF-8", Language::Spanish, "white = \xc0\xaf\n", "Failed to read ES translation file"},
        {"syntax error", Language::French, "white = Blancs\nblack = {\n", "Could not parse the FTL file."},
        {"id defined twice", Language::Dutch, "white = Wit\nwhite = Wit\n",
         "Failed to add FTL resources to the bundle."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so a file written for one case cannot be found by a later one.
        test::TempFolder root;
        // Cases without a file write nothing, leaving the language folder missing; the others
        // place the file in the folder named by language_code, where the loader looks.
        if (c.file) write_below(root, fs::path(language_code(c.language)) / "tzq.ftl", *c.file);
        Loaded loaded = load(c.language, root.path());
        // Equality with the message plus one newline means exactly one line: a second line, or a
        // line without its newline, fails.
        EXPECT_EQ(loaded.errors, std::string(c.error) + "\n");
        EXPECT_TRUE(loaded.bundle.empty());
        // The locale is set even when reading or parsing failed.
        EXPECT_EQ(loaded.bundle.locale(), language_code(c.language));
        // With nothing loaded, "white" has no message, so translate returns the id itself, the
        // same fallback as for an unknown id.
        EXPECT_EQ(translate(loaded.bundle, "white"), "white");
    }
}

// translation_file with only a language gives a path relative to the working folder; the second
// half loads Chinese from a root of its own to check the folder, the locale "cn" and non-ASCII
// text together.
TEST(TranslationBundle, FilesAndLocalesOfTheLanguages) {
    const std::pair<Language, const char*> expected[] = {
        {Language::English, "./translations/en-US/tzq.ftl"},
        {Language::Portuguese, "./translations/pt-BR/tzq.ftl"},
        {Language::Spanish, "./translations/es/tzq.ftl"},
        {Language::French, "./translations/fr/tzq.ftl"},
        {Language::Chinese, "./translations/cn/tzq.ftl"},
        {Language::Dutch, "./translations/nl/tzq.ftl"},
    };
    for (const auto& [language, path] : expected) EXPECT_EQ(translation_file(language), fs::path(path));

    test::TempFolder root;
    // The value is non-ASCII UTF-8, so a load with no errors shows that valid multibyte text
    // passes the UTF-8 check the failure cases trip.
    write_below(root, "cn/tzq.ftl", "white = 白方\n");
    Loaded chinese = load(Language::Chinese, root.path());
    EXPECT_EQ(chinese.errors, "");
    EXPECT_EQ(chinese.bundle.locale(), "cn");
    EXPECT_EQ(translate(chinese.bundle, "white"), "白方");
}

TEST(TranslationBundle, KeyFallbacksAndFormatting) {
    test::TempFolder root;
    write_below(root, "en-US/tzq.ftl",
                "-brand = Velmora\n"
                "white = White\n"
                "titled =\n    .tooltip = Only an attribute\n"
                "about = About { -brand }\n"
                "greeting = Hello { white }\n"
                "broken = Count: { $count }\n");
    Loaded english = load(Language::English, root.path());
    // ASSERT rather than EXPECT: with load errors the bundle is empty and every case below would
    // fail for the same reason.
    ASSERT_EQ(english.errors, "");
    struct Case {
        const char* key;
        std::string expected;
    };
    // Expected texts wrap each placeable in U+2068 and U+2069, the isolation marks Fluent puts
    // around inserted text; a variable that is not passed is written as {$count} inside them
    // instead of emptying the message.
    const Case cases[] = {
        {"no_puzzle_found", "no_puzzle_found"},  // missing: the id itself, no English fallback
        {"titled", "titled"},                    // attributes only
        {"-brand", "-brand"},                    // terms are not messages
        {"white", "White"},
        {"greeting", "Hello \u2068White\u2069"},
        {"about", "About \u2068Velmora\u2069"},
        {"broken", "Count: \u2068{$count}\u2069"},  // the program passes no variables
    };
    for (const auto& c : cases) EXPECT_EQ(translate(english.bundle, c.key), c.expected) << c.key;
}

// Parses the raw file rather than loading a bundle, so ids written in the file that the program
// does not know show up too.
std::vector<std::string> ids_in_file(const fs::path& file) {
    std::vector<std::string> ids;
    for (const auto& message : fluent::parse(test::read_file(file)).messages) ids.push_back(message.id);
    return ids;
}

// The variables the program passes to the messages that take some, with a value each.
const std::map<std::string_view, fluent::Arguments>& passed_arguments() {
    // Built on the first call and kept for the run, so the string_view keys, which view string
    // literals, stay valid. Each value is a distinct text that the check below searches for in the
    // formatted message.
    static const std::map<std::string_view, fluent::Arguments> arguments = {
        {"folder_read_only", {{"folder", "/f/Velmora"}}},
        {"folder_missing", {{"folder", "/f/Velmora"}}},
        {"settings_not_saved", {{"reason", "Input/output error"}}},
        {"export_not_written", {{"file", "/f/puzzles.pdf"}}},
        {"pdf_font_unreadable", {{"file", "font/Alpha.ttf"}}},
        {"pdf_puzzle_unplayable", {{"number", "7"}, {"id", "00x7q"}}},
        {"pgn_puzzles_left_out",
         {{"file", "/f/puzzles.pgn"}, {"written", "49"}, {"total", "50"}, {"puzzles", "7 (00x7q)"}}},
        {"favorites_unreadable", {{"file", "/f/tzq.db"}}},
        {"favorites_locked", {{"file", "/f/tzq.db"}}},
        {"favorites_damaged", {{"file", "/f/tzq.db"}}},
    };
    return arguments;
}

// For every language: the program's ids are unique, each has a message with a value that formats
// without errors using the arguments the program passes and shows each of them, and the file
// defines no id beyond the program's.
TEST(ShippedTranslations, EveryLanguageDefinesExactlyTheProgramsIds) {
    std::set<std::string> program_ids(message_ids().begin(), message_ids().end());
    // A set drops repeats, so the sizes differ exactly when message_ids() lists an id more than
    // once.
    ASSERT_EQ(program_ids.size(), message_ids().size()) << "an id is listed twice";
    for (Language language : kLanguages) {
        SCOPED_TRACE(language_code(language));
        Loaded loaded = load(language, kShippedTranslations);
        ASSERT_EQ(loaded.errors, "");
        for (std::string_view id : message_ids()) {
            const fluent::Entry* message = loaded.bundle.message(id);
            // The check on value rejects an id that is defined with attributes alone.
            ASSERT_TRUE(message && message->value) << id;
            const auto passed = passed_arguments().find(id);
            // Ids the program formats without variables get no arguments, so a translation that
            // uses a variable the program never passes shows up as a formatting error.
            const fluent::Arguments arguments =
                passed == passed_arguments().end() ? fluent::Arguments{} : passed->second;
            std::vector<std::string> errors;
            std::string text = loaded.bundle.format_pattern(*message->value, arguments, errors);
            // Google Test streams the message only when the check fails, so errors.front() is
            // reached only when there is at least one error.
            EXPECT_TRUE(errors.empty()) << id << ": " << errors.front();
            // Each passed value must then appear in the text as a substring: pgn_puzzles_left_out,
            // for instance, must contain "49", "50" and "7 (00x7q)". std::get assumes every
            // argument given here is a string.
            EXPECT_FALSE(text.empty()) << id;
            // Each value the program passes is shown.
            for (const auto& [name, value] : arguments)
                EXPECT_NE(text.find(std::get<std::string>(value)), std::string::npos)
                    << id << " drops $" << name;
        }
        // The two-argument translation_file resolves the file below the shipped root rather than
        // the working folder.
        std::vector<std::string> in_file = ids_in_file(translation_file(language, kShippedTranslations));
        std::set<std::string> file_ids(in_file.begin(), in_file.end());
        // Comparing whole sets also fails on ids the file still defines that the program no longer
        // uses.
        EXPECT_EQ(file_ids, program_ids);  // nothing stale or misspelt left behind
    }
}

// In every other language at least three quarters of the program's texts must differ from English.
TEST(ShippedTranslations, OtherLanguagesAreTranslationsNotCopies) {
    Loaded english = load(Language::English, kShippedTranslations);
    for (Language language : kLanguages) {
        if (language == Language::English) continue;
        SCOPED_TRACE(language_code(language));
        Loaded other = load(language, kShippedTranslations);
        std::size_t differing = 0;
        // Ids that both languages leave undefined come back as the same id and count as copies.
        for (std::string_view id : message_ids())
            if (translate(other.bundle, id) != translate(english.bundle, id)) ++differing;
        // Both sides are multiplied by four to stay in integers: with 40 ids, at least 30 must
        // differ.
        EXPECT_GE(differing * 4, message_ids().size() * 3) << differing << " of " << message_ids().size();
    }
}

// Checks texts the program builds other strings from: distinct piece words, counter labels that
// end in a separator, ASCII PDF captions (Chinese excepted), and English piece words that are
// notation letters.
TEST(ShippedTranslations, TextsTheProgramJoinsWithOthers) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(language_code(language));
        Loaded loaded = load(language, kShippedTranslations);
        auto text = [&](std::string_view id) { return translate(loaded.bundle, id); };

        // Piece words start move texts, so they must tell the pieces apart.
        std::set<std::string> pieces;
        for (const char* id : {"king", "queen", "rook", "bishop", "knight"}) pieces.insert(text(id));
        // Five distinct texts for five ids; the next line also rules out an empty one, which the
        // set would still count as distinct.
        EXPECT_EQ(pieces.size(), 5u);
        EXPECT_EQ(pieces.count(""), 0u);

        // The counters are followed directly by their number.
        for (const char* id : {"rating", "rd", "popularity", "times_played"}) {
            std::string label = text(id);
            // A label counts as separated when it ends in an ASCII space or in the full-width
            // colon, so the number can follow with no space of its own.
            bool separated = label.ends_with(" ") || label.ends_with("：");
            EXPECT_TRUE(separated) << id << " = \"" << label << "\"";
        }

        // PDF captions are drawn with a plain WinAnsi font.
        if (language != Language::Chinese) {
            for (const char* id : {"pdf_white_to_move", "pdf_black_to_move"}) {
                std::string caption = text(id);
                // The cast matters: with a signed char, the bytes of multibyte UTF-8 text are
                // negative and would pass a plain "< 0x80" test.
                bool ascii = std::all_of(caption.begin(), caption.end(),
                                         [](char c) { return static_cast<unsigned char>(c) < 0x80; });
                EXPECT_TRUE(ascii) << id << " = \"" << caption << "\"";
            }
        }
    }
    // Move texts in English read as standard notation (Nf3, e8=Q).
    Loaded english = load(Language::English, kShippedTranslations);
    const std::pair<const char*, const char*> letters[] = {
        {"king", "K"}, {"queen", "Q"}, {"rook", "R"}, {"bishop", "B"}, {"knight", "N"}};
    for (const auto& [id, letter] : letters) EXPECT_EQ(translate(english.bundle, id), letter);
}

// Redirects std::cerr into a string for its lifetime and restores the previous buffer on
// destruction. captured_ is declared before previous_, and members are built in declaration order,
// so the stream exists when previous_'s initializer hands its buffer to std::cerr.
class CapturedErrors {
  public:
    CapturedErrors() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    std::string text() const { return captured_.str(); }

  private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

// Sets the process-wide working folder for its lifetime and restores the previous one on
// destruction; every thread in the process sees the change.
class WorkingFolder {
  public:
    explicit WorkingFolder(const fs::path& path) : previous_(fs::current_path()) { fs::current_path(path); }
    ~WorkingFolder() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

// The only test that uses the process-wide bundles.
TEST(Translate, ReadsEachLanguageOnceFromTheWorkingFolder) {
    test::TempFolder run;
    fs::copy(kShippedTranslations, run.path() / "translations", fs::copy_options::recursive);
    fs::remove(run.path() / "translations" / "nl" / "tzq.ftl");
    // Taken from the shipped folder through load, which does not touch the process-wide bundles,
    // so the threads below still make the first process-wide lookup.
    std::string expected_white = translate(load(Language::English, kShippedTranslations).bundle, "white");

    // Declared before errors, so destruction restores std::cerr first and the working folder after
    // it.
    WorkingFolder cwd(run.path());
    CapturedErrors errors;

    // Sized before any thread starts, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    // Four threads make the first English lookup at once; equal results, and no error line later,
    // show that every thread got the complete bundle.
    for (auto& result : results)
        threads.emplace_back([&result] { result = translate(Language::English, "white"); });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, expected_white);

    // Built once: later edits of the file have no effect in this run.
    fs::remove(run.path() / "translations" / "en-US" / "tzq.ftl");
    // The English file has just been deleted, yet the text is unchanged: the bundle built by the
    // threads is kept and not read again.
    EXPECT_EQ(translate(Language::English, "white"), expected_white);
    EXPECT_EQ(translate(Language::English, "not_an_id"), "not_an_id");
    EXPECT_EQ(errors.text(), "");

    // A missing Dutch file matters only once Dutch is used, and is reported once.
    EXPECT_EQ(translate(Language::Dutch, "white"), "white");
    // The Dutch file was removed from the copy at the start, so both lookups fall back to their
    // ids.
    EXPECT_EQ(translate(Language::Dutch, "black"), "black");
    // Two Dutch lookups but one line: the failed load is kept too and not retried.
    EXPECT_EQ(errors.text(), "Failed to read NL translation file\n");

    // Chinese was copied unchanged, so its lookup gives a translated text rather than the id.
    EXPECT_NE(translate(Language::Chinese, "white"), "white");
}

}  // namespace
}  // namespace velmora
