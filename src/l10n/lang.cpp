/*
 * Loads each language's Fluent translation file into a bundle and formats message ids from it,
 * with the message id itself as the fallback text. translate(Language, ...) keeps one lazily built
 * bundle per language in a function-static array and fills each slot under its own std::call_once,
 * so concurrent first callers wait for a single load and later calls reuse it. A load that fails
 * at any stage leaves an empty bundle, so every lookup in it returns the key. write_failure_text
 * maps an errno to one of three translated texts, shown renders a StatusLine, and message_ids
 * lists every id the translation files are expected to define.
 */
#include "l10n/lang.h"

#include "runtime/files.h"
#include "settings/themes.h"
#include "text/text.h"

#include <array>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <optional>

namespace velmora {

namespace {

// The code is both the folder name and the bundle locale; read_failure is the line written on the
// error stream when that language's file cannot be read.
struct LanguageFile {
    std::string_view code;
    std::string_view read_failure;
};

// Entry i serves the Language whose underlying value is i (see index_of), so the order and count
// here follow the enum's values.
constexpr std::array<LanguageFile, 6> kLanguageFiles{{
    {"en-US", "Failed to read en-US translation file"},
    {"pt-BR", "Failed to read pt-BR translation file"},
    {"es", "Failed to read ES translation file"},
    {"fr", "Failed to read FR translation file"},
    {"cn", "Failed to read CN translation file"},
    {"nl", "Failed to read NL translation file"},
}};

constexpr std::string_view kParseFailure = "Could not parse the FTL file.";
constexpr std::string_view kAddFailure = "Failed to add FTL resources to the bundle.";

// The fixed interface ids; message_ids() puts them first and appends the search tables' names
// after them.
constexpr std::string_view kMessageIds[] = {
    // Side-panel tabs
    "search",
    "settings",
    "current_puzzle",
    // Search tab
    "min_rating",
    "max_rating",
    "min_popularity",
    "tactics_theme",
    "in_opening",
    "variation",
    "side",
    "any",
    "white",
    "black",
    "promotion_piece",
    "btn_search",
    "themes_all",
    "any_opening",
    // Settings tab
    "engine_path",
    "select",
    "pgn_path",
    "piece_theme",
    "board_theme",
    "language",
    "pdf_number_of_pages",
    "get_first_puzzles1",
    "get_first_puzzles2",
    "save",
    "error_reading_config",
    "error_saving",
    "settings_saved",
    "settings_file_kept_bad",
    "settings_file_unreadable",
    "folder_read_only",
    "no_space_left",
    "folder_missing",
    "settings_not_saved",
    // Language names
    "english",
    "portuguese",
    "spanish",
    "french",
    "chinese",
    "dutch",
    // Current-puzzle tab
    "puzzle_link",
    "copy",
    "open",
    "fen",
    "rating",
    "rd",
    "popularity",
    "times_played",
    "themes",
    "url",
    "screenshot",
    "export_pdf_btn",
    "export_pgn",
    "no_puzzle",
    "export_not_written",
    "pdf_font_unreadable",
    "pdf_puzzle_unplayable",
    "pgn_puzzles_left_out",
    // Puzzle solving and search results
    "white_to_move",
    "black_to_move",
    "correct_move",
    "correct_puzzle",
    "all_puzzles_done",
    "wrong_move_white_play",
    "wrong_move_black_play",
    "no_puzzle_found",
    "use_search",
    "favorites_unreadable",
    "favorites_locked",
    "favorites_damaged",
    // Puzzle-database dialog
    "db_not_found",
    "do_you_wanna_download",
    "download_size_info",
    "downloading",
    "download_btn",
    "puzzle_file_by_hand",
    // Piece words of move texts (Nf3, e8=Q)
    "king",
    "queen",
    "rook",
    "bishop",
    "knight",
    // PDF captions
    "pdf_white_to_move",
    "pdf_black_to_move",
};

// There is no range check here: language_code and load_translation_bundle use .at(), which throws
// std::out_of_range, while translate compares the index against kLanguageFiles.size().
std::size_t index_of(Language language) {
    return static_cast<std::size_t>(language);
}

// The once_flag guards the single assignment of bundle; since once_flag cannot be moved or copied,
// the slots are built in place in a static array.
struct LazyBundle {
    std::once_flag once;
    fluent::Bundle bundle;
};

// The program's only bundles, each built on the first translate call for its language.
std::array<LazyBundle, 6>& translation_bundles() {
    static std::array<LazyBundle, 6> bundles;
    return bundles;
}

}  // namespace

std::string_view language_code(Language language) {
    return kLanguageFiles.at(index_of(language)).code;
}

std::filesystem::path translation_file(Language language, const std::filesystem::path& root) {
    return root / language_code(language) / "tzq.ftl";
}

// Each of the three checks returns the fresh `empty` bundle, never a half-filled one, and only the
// first failing stage writes its line.
fluent::Bundle load_translation_bundle(Language language, const std::filesystem::path& root,
                                       std::ostream& errors) {
    const LanguageFile& file = kLanguageFiles.at(index_of(language));
    fluent::Bundle empty{std::string(file.code)};
    auto source = runtime::read_file(translation_file(language, root));
    if (!source || !text::is_utf8(*source)) {
        errors << file.read_failure << '\n';
        return empty;
    }
    fluent::Resource resource = fluent::parse(*source);
    // Any parse error rejects the whole file, even when other entries parsed.
    if (!resource.errors.empty()) {
        errors << kParseFailure << '\n';
        return empty;
    }
    fluent::Bundle bundle{std::string(file.code)};
    // add_resource reports its errors as a list; a non-empty list, such as one caused by an id
    // defined twice, discards the bundle.
    if (!bundle.add_resource(resource).empty()) {
        errors << kAddFailure << '\n';
        return empty;
    }
    return bundle;
}

std::string translate(const fluent::Bundle& bundle, std::string_view key,
                      const fluent::Arguments& arguments) {
    // A missing message, or one with attributes but no value, gives the key back; e.g.
    // "no_space_left" with no such message returns "no_space_left".
    const fluent::Entry* message = bundle.message(key);
    if (!message || !message->value) return std::string(key);
    std::vector<std::string> ignored;
    return bundle.format_pattern(*message->value, arguments, ignored);
}

std::string translate(Language language, std::string_view key, const fluent::Arguments& arguments) {
    std::size_t index = index_of(language);
    // An out-of-range value returns the key before the 6-slot bundle array is indexed.
    if (index >= kLanguageFiles.size()) return std::string(key);
    LazyBundle& lazy = translation_bundles()[index];
    // If the lambda throws, the flag stays unset and the next call for that language tries the
    // load again.
    std::call_once(lazy.once, [&] {
        // The relative root is resolved against the working folder as it stands at the first call
        // for this language.
        lazy.bundle = load_translation_bundle(language, "./translations", std::cerr);
        // The texts are shown as they are: a path or a number needs no isolation marks around it.
        lazy.bundle.set_use_isolating(false);
    });
    return translate(lazy.bundle, key, arguments);
}

std::optional<std::string> write_failure_text(Language language, const std::filesystem::path& folder,
                                              int error) {
    // Other, and any value outside the four cases, yields nullopt so the caller supplies its own
    // text.
    switch (runtime::write_problem(error)) {
        case runtime::WriteProblem::ReadOnlyFolder:
            return translate(language, "folder_read_only", {{"folder", folder.string()}});
        case runtime::WriteProblem::NoSpace:
            return translate(language, "no_space_left");
        case runtime::WriteProblem::NoFolder:
            return translate(language, "folder_missing", {{"folder", folder.string()}});
        case runtime::WriteProblem::Other:
            break;
    }
    return std::nullopt;
}

std::string shown(const StatusLine& line, Language language) {
    // When translated, text is a message id and the arguments fill its variables; otherwise text
    // is shown verbatim and the arguments are ignored.
    return line.translated ? translate(language, line.text, line.arguments) : line.text;
}

std::span<const std::string_view> message_ids() {
    // The interface texts, then the names the puzzle search shows: theme keys, opening tags and
    // variation names, taken from the tables the search matches with.
    static const auto ids = [] {
        // The vector is static because `all` stores string_views into these strings and outlives
        // this lambda. It is fully built before any view into it is taken, so no reallocation can
        // invalidate them.
        static std::vector<std::string> variation_names;
        for (OpeningFamily family : all_opening_families()) {
            for (const Variation& v : family_variations(family)) {
                if (is_specific_variation(v.name)) variation_names.push_back(v.name);
            }
        }
        // The interface ids come first, in table order, followed by theme keys, opening tags,
        // kAnyVariation and the specific variation names.
        std::vector<std::string_view> all(std::begin(kMessageIds), std::end(kMessageIds));
        for (PuzzleTheme theme : all_puzzle_themes()) {
            if (!puzzle_theme_key(theme).empty()) all.push_back(puzzle_theme_key(theme));
        }
        for (OpeningFamily family : all_opening_families()) {
            if (!opening_tag_name(family).empty()) all.push_back(opening_tag_name(family));
        }
        all.push_back(kAnyVariation);
        all.insert(all.end(), variation_names.begin(), variation_names.end());
        // The lambda runs once, on the first call, under thread-safe static initialisation; the
        // returned span refers to this static vector.
        return all;
    }();
    return ids;
}

}  // namespace velmora
