/*
 * Loads one Fluent translation file per language and looks message keys up in it.
 * load_translation_bundle reads the file, rejects bytes that are not UTF-8, parses it and adds it
 * to a bundle. On any failure it writes one line to an error stream and returns an empty bundle of
 * that language. The Language-keyed translate keeps one such bundle per language, loaded on its
 * first call and then reused, and falls back to the key itself wherever no message text is found.
 * message_ids lists the keys the program asks for.
 */
#include "app/lang.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

namespace velmora {

namespace {

// code names both the language's folder under the translation root and the bundle's locale;
// read_failure is the line reported when the file cannot be read or is not UTF-8.
struct LanguageFile {
    std::string_view code;
    std::string_view read_failure;
};

// Indexed by the Language value cast to an integer, so entry i serves the Language whose value is
// i; its six entries match the six bundles of translation_bundles.
constexpr std::array<LanguageFile, 6> kLanguageFiles{{
    {"en-US", "Failed to read en-US translation file"},
    {"pt-BR", "Failed to read pt-BR translation file"},
    {"es", "Failed to read ES translation file"},
    {"fr", "Failed to read FR translation file"},
    {"cn", "Failed to read CN translation file"},
    {"nl", "Failed to read NL translation file"},
}};

// Reported without the parser's or the bundle's own error details, which are dropped.
constexpr std::string_view kParseFailure = "Could not parse the FTL file.";
constexpr std::string_view kAddFailure = "Failed to add FTL resources to the bundle.";

// Every key the program looks up, handed out as a span by message_ids; a translation file without
// one of these keys leaves that text shown as the key itself.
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
    // Puzzle-database dialog
    "db_not_found",
    "do_you_wanna_download",
    "download_size_info",
    "downloading",
    "download_btn",
    // Piece words of move texts (Nf3, e8=Q)
    "king",
    "queen",
    "rook",
    "bishop",
    "knight",
    // PDF captions
    "pdf_white_to_move",
    "pdf_black_to_move",
    // Puzzle themes, by their key in the puzzle file
    "opening",
    "middlegame",
    "endgame",
    "rookEndgame",
    "bishopEndgame",
    "pawnEndgame",
    "knightEndgame",
    "queenEndgame",
    "queenRookEndgame",
    "advancedPawn",
    "attackingF2F7",
    "capturingDefender",
    "discoveredAttack",
    "doubleCheck",
    "exposedKing",
    "fork",
    "hangingPiece",
    "kingsideAttack",
    "pin",
    "queensideAttack",
    "sacrifice",
    "skewer",
    "trappedPiece",
    "attraction",
    "clearance",
    "defensiveMove",
    "deflection",
    "interference",
    "intermezzo",
    "quietMove",
    "xRayAttack",
    "zugzwang",
    "mate",
    "mateIn1",
    "mateIn2",
    "mateIn3",
    "mateIn4",
    "mateIn5",
    "anastasiaMate",
    "arabianMate",
    "backRankMate",
    "balestraMate",
    "blindSwineMate",
    "bodenMate",
    "cornerMate",
    "doubleBishopMate",
    "dovetailMate",
    "hookMate",
    "killBoxMate",
    "pillsburysMate",
    "morphysMate",
    "operaMate",
    "triangleMate",
    "vukovicMate",
    "smotheredMate",
    "castling",
    "enPassant",
    "promotion",
    "underPromotion",
    "equality",
    "advantage",
    "crushing",
    "oneMove",
    "short",
    "long",
    "veryLong",
    "master",
    "masterVsMaster",
    "superGM",
    // Opening families, by their opening tag in the puzzle file
    "Sicilian_Defense",
    "French_Defense",
    "Queens_Pawn_Game",
    "Italian_Game",
    "Caro-Kann_Defense",
    "Scandinavian_Defense",
    "Queens_Gambit_Declined",
    "English_Opening",
    "Ruy_Lopez",
    "Indian_Defense",
    "Scotch_Game",
    "Russian_Game",
    "Philidor_Defense",
    "Modern_Defense",
    "Four_Knights_Game",
    "Kings_Gambit_Accepted",
    "Zukertort_Opening",
    "Bishops_Opening",
    "Slav_Defense",
    "Pirc_Defense",
    "Kings_Pawn_Game",
    "Vienna_Game",
    "Queens_Gambit_Accepted",
    "Kings_Indian_Defense",
    "Benoni_Defense",
    "Nimzowitsch_Defense",
    "Alekhine_Defense",
    "Nimzo-Larsen_Attack",
    "Horwitz_Defense",
    "Kings_Gambit_Declined",
    "Owen_Defense",
    "Bird_Opening",
    "Dutch_Defense",
    "Nimzo-Indian_Defense",
    "Vant_Kruijs_Opening",
    "Semi-Slav_Defense",
    "Center_Game",
    "Hungarian_Opening",
    "Three_Knights_Opening",
    "Ponziani_Opening",
    "Englund_Gambit",
    "Grunfeld_Defense",
    "Blackmar-Diemer_Gambit",
    "Elephant_Gambit",
    "Polish_Opening",
    "Danish_Gambit",
    "Kings_Indian_Attack",
    "Trompowsky_Attack",
    "English_Defense",
    "Grob_Opening",
    "Rapport-Jobava_System",
    "Tarrasch_Defense",
    "Catalan_Opening",
    "Reti_Opening",
    "Queens_Indian_Defense",
    "London_System",
    // Variations, by their full tag in the puzzle file
    "Any_Variation",
    "Sicilian_Defense_Bowdler_Attack",
    "Sicilian_Defense_Old_Sicilian",
    "Sicilian_Defense_Closed",
    "Sicilian_Defense_Najdorf_Variation",
    "Sicilian_Defense_Alapin_Variation",
    "Sicilian_Defense_Modern_Variations",
    "Sicilian_Defense_Smith-Morra_Gambit",
    "Sicilian_Defense_McDonnell_Attack",
    "Sicilian_Defense_Open",
    "Sicilian_Defense_Taimanov_Variation",
    "Sicilian_Defense_French_Variation",
    "Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack",
    "Sicilian_Defense_Accelerated_Dragon",
    "Sicilian_Defense_Dragon_Variation",
    "Sicilian_Defense_Kan_Variation",
    "Sicilian_Defense_Lowenthal_Variation",
    "Sicilian_Defense_Lasker-Pelikan_Variation",
    "Sicilian_Defense_Four_Knights_Variation",
    "Sicilian_Defense_OKelly_Variation",
    "Sicilian_Defense_Smith-Morra_Gambit_Accepted",
    "Sicilian_Defense_Grand_Prix_Attack",
    "Sicilian_Defense_Hyperaccelerated_Fianchetto",
    "Sicilian_Defense_Hyperaccelerated_Dragon",
    "Sicilian_Defense_Delayed_Alapin_Variation",
    "Sicilian_Defense_Wing_Gambit",
    "Sicilian_Defense_Classical_Variation",
    "Sicilian_Defense_Staunton-Cochrane_Variation",
    "Sicilian_Defense_Marshall_Gambit",
    "Sicilian_Defense_Scheveningen_Variation",
    "Sicilian_Defense_Smith-Morra_Gambit_Declined",
    "French_Defense_Advance_Variation",
    "French_Defense_Knight_Variation",
    "French_Defense_Exchange_Variation",
    "French_Defense_Tarrasch_Variation",
    "French_Defense_Normal_Variation",
    "French_Defense_Winawer_Variation",
    "French_Defense_Rubinstein_Variation",
    "French_Defense_Classical_Variation",
    "French_Defense_La_Bourdonnais_Variation",
    "French_Defense_Queens_Knight",
    "French_Defense_Kings_Indian_Attack",
    "French_Defense_Steiner_Variation",
    "French_Defense_Two_Knights_Variation",
    "Queens_Pawn_Game_Accelerated_London_System",
    "Queens_Pawn_Game_Chigorin_Variation",
    "Queens_Pawn_Game_Zukertort_Variation",
    "Queens_Pawn_Game_London_System",
    "Queens_Pawn_Game_Colle_System",
    "Queens_Pawn_Game_Symmetrical_Variation",
    "Queens_Pawn_Game_Levitsky_Attack",
    "Queens_Pawn_Game_Krause_Variation",
    "Queens_Pawn_Game_Torre_Attack",
    "Italian_Game_Two_Knights_Defense",
    "Italian_Game_Classical_Variation",
    "Italian_Game_Giuoco_Pianissimo",
    "Italian_Game_Anti-Fried_Liver_Defense",
    "Italian_Game_Giuoco_Piano",
    "Italian_Game_Evans_Gambit",
    "Italian_Game_Scotch_Gambit",
    "Italian_Game_Blackburne-Kostic_Gambit",
    "Italian_Game_Hungarian_Defense",
    "Caro-Kann_Defense_Advance_Variation",
    "Caro-Kann_Defense_Exchange_Variation",
    "Caro-Kann_Defense_Classical_Variation",
    "Caro-Kann_Defense_Two_Knights_Attack",
    "Caro-Kann_Defense_Panov_Attack",
    "Caro-Kann_Defense_Hillbilly_Attack",
    "Caro-Kann_Defense_Accelerated_Panov_Attack",
    "Caro-Kann_Defense_Maroczy_Variation",
    "Caro-Kann_Defense_Tartakower_Variation",
    "Caro-Kann_Defense_Karpov_Variation",
    "Scandinavian_Defense_Mieses-Kotroc_Variation",
    "Scandinavian_Defense_Modern_Variation",
    "Scandinavian_Defense_Main_Line",
    "Scandinavian_Defense_Gubinsky-Melts_Defense",
    "Scandinavian_Defense_Icelandic-Palme_Gambit",
    "Scandinavian_Defense_Panov_Transfer",
    "Queens_Gambit_Declined_Marshall_Defense",
    "Queens_Gambit_Declined_Albin_Countergambit",
    "Queens_Gambit_Declined_Exchange_Variation",
    "Queens_Gambit_Declined_Modern_Variation",
    "Queens_Gambit_Declined_Chigorin_Defense",
    "Queens_Gambit_Declined_Ragozin_Defense",
    "Queens_Gambit_Declined_Queens_Knight_Variation",
    "Queens_Gambit_Declined_Baltic_Defense",
    "Queens_Gambit_Declined_Normal_Defense",
    "Queens_Gambit_Declined_Three_Knights_Variation",
    "Queens_Gambit_Declined_Harrwitz_Attack",
    "Queens_Gambit_Declined_Semi-Tarrasch_Defense",
    "Queens_Gambit_Declined_Tarrasch_Defense",
    "English_Opening_Kings_English_Variation",
    "English_Opening_Symmetrical_Variation",
    "English_Opening_Anglo-Indian_Defense",
    "English_Opening_Agincourt_Defense",
    "English_Opening_Anglo-Scandinavian_Defense",
    "English_Opening_Caro-Kann_Defensive_System",
    "Ruy_Lopez_Morphy_Defense",
    "Ruy_Lopez_Berlin_Defense",
    "Ruy_Lopez_Steinitz_Defense",
    "Ruy_Lopez_Classical_Variation",
    "Ruy_Lopez_Exchange_Variation",
    "Ruy_Lopez_Bird_Variation",
    "Ruy_Lopez_Cozio_Defense",
    "Ruy_Lopez_Schliemann_Defense",
    "Ruy_Lopez_Closed",
    "Ruy_Lopez_Open",
    "Ruy_Lopez_Marshall_Attack",
    "Indian_Defense_Budapest_Defense",
    "Indian_Defense_Normal_Variation",
    "Indian_Defense_London_System",
    "Scotch_Game_Scotch_Gambit",
    "Scotch_Game_Classical_Variation",
    "Scotch_Game_Schmidt_Variation",
    "Scotch_Game_Goring_Gambit",
    "Russian_Game_Stafford_Gambit",
    "Russian_Game_Italian_Variation",
    "Russian_Game_Three_Knights_Game",
    "Russian_Game_Modern_Attack",
    "Russian_Game_Classical_Attack",
    "Kings_Gambit_Accepted_MacLeod_Defense",
    "Kings_Gambit_Accepted_Fischer_Defense",
    "Kings_Gambit_Accepted_Kings_Knights_Gambit",
    "Kings_Gambit_Accepted_Bishops_Gambit",
    "Kings_Gambit_Accepted_Cunningham_Defense",
    "Kings_Gambit_Accepted_Modern_Defense",
    "Kings_Gambit_Accepted_Schallopp_Defense",
    "Slav_Defense_Exchange_Variation",
    "Slav_Defense_Three_Knights_Variation",
    "Slav_Defense_Modern_Line",
    "Slav_Defense_Quiet_Variation",
    "Vienna_Game_Vienna_Gambit",
    "Vienna_Game_Stanley_Variation",
    "Vienna_Game_Max_Lange_Defense",
    "Queens_Gambit_Accepted_Old_Variation",
    "Queens_Gambit_Accepted_Central_Variation",
    "Kings_Indian_Defense_Normal_Variation",
    "Kings_Indian_Defense_Orthodox_Variation",
    "Kings_Indian_Defense_Fianchetto_Variation",
    "Kings_Indian_Defense_Samisch_Variation",
    "Kings_Indian_Defense_Four_Pawns_Attack",
    "Benoni_Defense_Old_Benoni",
    "Benoni_Defense_Benoni_Gambit_Accepted",
    "Benoni_Defense_French_Benoni",
    "Benoni_Defense_Modern_Variation",
    "Kings_Gambit_Declined_Queens_Knight_Defense",
    "Kings_Gambit_Declined_Falkbeer_Countergambit",
    "Kings_Gambit_Declined_Classical_Variation",
    "Grunfeld_Defense_Exchange_Variation",
    "Grunfeld_Defense_Three_Knights_Variation",
};

// A plain cast of the enumerator; language_code and load_translation_bundle index with at(), which
// throws std::out_of_range for a value of 6 or more, while the Language-keyed translate checks the
// bound and returns the key instead.
std::size_t index_of(Language language) {
    return static_cast<std::size_t>(language);
}

// Decodes each sequence and rejects the text on a bad lead byte, a missing or wrong continuation
// byte, an overlong form, a surrogate or a code point above U+10FFFF; empty text passes. Example:
// in C3 A9 the lead C3 has top bits 110, so length 2; cp starts as C3 & 0x1F = 3 and becomes (3 <<
// 6) | 0x29 = 0xE9, which is at least 0x80, so it is accepted.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char lead = byte(i);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        // A sequence cut short by the end of the text fails here, before any byte past the end is
        // read.
        if (length == 0 || i + length > text.size()) return false;
        // 0x7F >> length keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest code point each length may encode, indexed by length; a smaller value is an
        // overlong form, such as C0 80 decoding to 0 in two bytes.
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Binary mode keeps the bytes as stored, with no line-ending translation; nullopt means the file
// would not open or the read failed, while an empty file yields an empty string.
std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
}

// once guards the single load of bundle; the pair is kept in place because a once_flag can be
// neither copied nor moved.
struct LazyBundle {
    std::once_flag once;
    fluent::Bundle bundle;
};

// The program's only bundles, each built on the first translate call for its language.
std::array<LazyBundle, 6>& translation_bundles() {
    // As a function-local static, the array is built on first use, and the language makes that
    // construction thread-safe.
    static std::array<LazyBundle, 6> bundles;
    return bundles;
}

}  // namespace

// Throws std::out_of_range, through at(), for an index outside kLanguageFiles.
std::string_view language_code(Language language) {
    return kLanguageFiles.at(index_of(language)).code;
}

// For example, a language whose code is fr, with root "./translations", gives
// ./translations/fr/tzq.ftl.
std::filesystem::path translation_file(Language language, const std::filesystem::path& root) {
    return root / language_code(language) / "tzq.ftl";
}

// The stages run in order: read and UTF-8 check, then parse, then add. The first that fails stops
// the load, and every failure returns the same empty bundle built with the language's code, so
// later lookups in it fall back to the key.
fluent::Bundle load_translation_bundle(Language language, const std::filesystem::path& root,
                                       std::ostream& errors) {
    const LanguageFile& file = kLanguageFiles.at(index_of(language));
    fluent::Bundle empty{std::string(file.code)};
    auto source = read_file(translation_file(language, root));
    if (!source || !is_valid_utf8(*source)) {
        errors << file.read_failure << '\n';
        return empty;
    }
    fluent::Resource resource = fluent::parse(*source);
    // A single parse error rejects the whole file, even when other messages parsed.
    if (!resource.errors.empty()) {
        errors << kParseFailure << '\n';
        return empty;
    }
    fluent::Bundle bundle{std::string(file.code)};
    // add_resource's error list must be empty; otherwise this bundle is dropped and the empty one
    // returned.
    if (!bundle.add_resource(resource).empty()) {
        errors << kAddFailure << '\n';
        return empty;
    }
    return bundle;
}

// A missing message, or one with no value of its own, gives back the key itself: a key absent from
// the file, such as btn_search, is shown as btn_search. The pattern is formatted without
// arguments, and any formatting errors collected in ignored are discarded.
std::string translate(const fluent::Bundle& bundle, std::string_view key) {
    const fluent::Entry* message = bundle.message(key);
    if (!message || !message->value) return std::string(key);
    std::vector<std::string> ignored;
    return bundle.format_pattern(*message->value, {}, ignored);
}

// An index past the table returns the key without loading anything. The first call for a language
// loads from ./translations, relative to the working directory, and reports to std::cerr. Callers
// racing that first call wait for it, and later calls reuse the bundle, so a load that failed is
// not retried while the program runs.
std::string translate(Language language, std::string_view key) {
    std::size_t index = index_of(language);
    if (index >= kLanguageFiles.size()) return std::string(key);
    LazyBundle& lazy = translation_bundles()[index];
    std::call_once(lazy.once,
                   [&] { lazy.bundle = load_translation_bundle(language, "./translations", std::cerr); });
    return translate(lazy.bundle, key);
}

// The span views the static array, so it stays valid for the whole run.
std::span<const std::string_view> message_ids() {
    return kMessageIds;
}

}  // namespace velmora
