/*
 * Maps each settings enumeration to text through fixed tables indexed by the enumerator's integer
 * value. Stored names are what the settings file writes and reads back: stored_name looks a name
 * up by index and the parse functions search the same table for an exact match, so each pair is an
 * inverse. Display texts, language keys and piece directory names come from separate tables, read
 * the same way. The all_ functions expose constexpr arrays holding every enumerator from 0 to the
 * last, built at compile time. Every lookup relies on the enumerators running 0, 1, 2 and so on,
 * in table order.
 */
#include "settings/enums.h"

#include <array>
#include <cstddef>

namespace velmora {
namespace {

// Stored names of Language, in enumerator order. stored_name writes them and parse_language reads
// them, so an entry renamed here no longer matches a value already in a settings file; that file
// then reads as damaged and the field keeps its English default.
constexpr std::array<std::string_view, 6> language_names = {"English", "Portuguese", "Spanish",
                                                            "French",  "Chinese",    "Dutch"};
// Lowercase keys returned by language_key, one per Language in the same order. parse_language
// never looks at this table, so "english" does not parse.
constexpr std::array<std::string_view, 6> language_keys = {"english", "portuguese", "spanish",
                                                           "french",  "chinese",    "dutch"};

// Stored names of BoardTheme by enumerator value: the light themes take 0 to 6, the dark ones 7 to
// 13 in the same order, and the last two take 14 and 15.
constexpr std::array<std::string_view, 16> board_theme_names = {
    "Blue",     "Green",     "Brown",     "Purple",     "Red",     "Grey",     "MonochromeGrey",
    "BlueDark", "GreenDark", "BrownDark", "PurpleDark", "RedDark", "GreyDark", "MonochromeGreyDark",
    "Trans",    "Enby"};
// Display texts for BoardTheme, entry for entry beside board_theme_names and read only by
// display_text. Nothing parses them, so editing one leaves settings files readable.
constexpr std::array<std::string_view, 16> board_theme_texts = {"Blue",
                                                                "Green",
                                                                "Brown",
                                                                "Purple",
                                                                "Red",
                                                                "Grey",
                                                                "Monochrome Grey",
                                                                "Blue - Dark Mode",
                                                                "Green - Dark Mode",
                                                                "Brown - Dark Mode",
                                                                "Purple - Dark Mode",
                                                                "Red - Dark Mode",
                                                                "Grey - Dark Mode",
                                                                "Monochrome Grey - Dark",
                                                                "Trans colors",
                                                                "NB colors"};

// Stored names of PieceTheme. Tamsel, the TessaroConfig default, sits at index 0 and FontAlpha at
// 12.
constexpr std::array<std::string_view, 13> piece_theme_names = {
    "Tamsel", "Alpha",    "Merida",  "California", "Cardinal", "Governor", "Dubrovny",
    "Gioco",  "Icpieces", "Maestro", "Staunty",    "Corvet",   "FontAlpha"};
// Read by both display_text and piece_theme_dir_name, so editing an entry changes the shown text
// and the directory name alike. The last entry differs from its stored name "FontAlpha" by more
// than case.
constexpr std::array<std::string_view, 13> piece_theme_texts = {
    "tamsel", "alpha",    "merida",  "california", "cardinal", "governor",           "dubrovny",
    "gioco",  "icpieces", "maestro", "staunty",    "corvet",   "Paper - chess alpha"};

// Texts for Page, read only by display_text; Page has no stored name or parser here.
constexpr std::array<std::string_view, 8> page_texts = {"Search & Puzzles", "Settings",     "Current Puzzle",
                                                        "Notation",         "Reference DB", "Explorer",
                                                        "Download Games",   "About App"};

// PlaySide texts for display only; the third, for BothSides, contains a space, and nothing parses
// them.
constexpr std::array<std::string_view, 3> play_side_texts = {"White", "Black", "Both Sides"};

// Stored names of OpeningSide. "Any" at index 0 is the value TessaroConfig starts from, while a
// null in the file means no side filter at all.
constexpr std::array<std::string_view, 3> opening_side_names = {"Any", "White", "Black"};

// Stored names of PuzzleTheme, written and read for last_theme. All at index 0 is its default and
// SuperGM at 69 the last. Names are compared exactly, so each must stay as spelled here for
// existing files to keep reading.
constexpr std::array<std::string_view, 70> puzzle_theme_names = {"All",
                                                                 "Opening",
                                                                 "Middlegame",
                                                                 "Endgame",
                                                                 "RookEndgame",
                                                                 "BishopEndgame",
                                                                 "PawnEndgame",
                                                                 "KnightEndgame",
                                                                 "QueenEndgame",
                                                                 "QueenRookEndgame",
                                                                 "AdvancedPawn",
                                                                 "AtackingF2F7",
                                                                 "CapturingDefender",
                                                                 "DiscoveredAttack",
                                                                 "DoubleCheck",
                                                                 "ExposedKing",
                                                                 "Fork",
                                                                 "HangingPiece",
                                                                 "KingsideAttack",
                                                                 "Pin",
                                                                 "QueensideAttack",
                                                                 "Sacrifice",
                                                                 "Skewer",
                                                                 "TrappedPiece",
                                                                 "Attraction",
                                                                 "Clearance",
                                                                 "DefensiveMove",
                                                                 "Deflection",
                                                                 "Interference",
                                                                 "Intermezzo",
                                                                 "QuietMove",
                                                                 "XRayAttack",
                                                                 "Zugzwang",
                                                                 "Mate",
                                                                 "MateIn1",
                                                                 "MateIn2",
                                                                 "MateIn3",
                                                                 "MateIn4",
                                                                 "MateIn5",
                                                                 "AnastasiaMate",
                                                                 "ArabianMate",
                                                                 "BackRankMate",
                                                                 "BalestraMate",
                                                                 "BlindSwineMate",
                                                                 "BodenMate",
                                                                 "CornerMate",
                                                                 "DoubleBishopMate",
                                                                 "DovetailMate",
                                                                 "HookMate",
                                                                 "KillBoxMate",
                                                                 "PillsburyMate",
                                                                 "MorphysMate",
                                                                 "OperaMate",
                                                                 "TriangleMate",
                                                                 "VukovicMate",
                                                                 "SmotheredMate",
                                                                 "Castling",
                                                                 "EnPassant",
                                                                 "Promotion",
                                                                 "UnderPromotion",
                                                                 "Equality",
                                                                 "Advantage",
                                                                 "Crushing",
                                                                 "OneMove",
                                                                 "Short",
                                                                 "Long",
                                                                 "VeryLong",
                                                                 "Master",
                                                                 "MasterVsMaster",
                                                                 "SuperGM"};

// Stored names of OpeningFamily, used for last_opening and a Variation's family. Any at index 0 is
// the default, and LondonSystem at 56 is the last.
constexpr std::array<std::string_view, 57> opening_family_names = {"Any",
                                                                   "Sicilian",
                                                                   "French",
                                                                   "QueensPawnGame",
                                                                   "ItalianGame",
                                                                   "CaroKann",
                                                                   "Scandinavian",
                                                                   "QueensGambitDeclined",
                                                                   "English",
                                                                   "RuyLopez",
                                                                   "IndianDefense",
                                                                   "ScotchGame",
                                                                   "RussianGame",
                                                                   "PhilidorDefense",
                                                                   "ModernDefense",
                                                                   "FourKnightsGame",
                                                                   "KingsGambitAccepted",
                                                                   "ZukertortOpening",
                                                                   "BishopsOpening",
                                                                   "SlavDefense",
                                                                   "PircDefense",
                                                                   "KingsPawnGame",
                                                                   "ViennaGame",
                                                                   "QueensGambitAccepted",
                                                                   "KingsIndianDefense",
                                                                   "Benoni",
                                                                   "NimzowitschDefense",
                                                                   "AlekhineDefense",
                                                                   "NimzoLarsenAttack",
                                                                   "HorwitzDefense",
                                                                   "KingsGambitDeclined",
                                                                   "OwenDefense",
                                                                   "Bird",
                                                                   "Dutch",
                                                                   "NimzoIndianDefense",
                                                                   "VantKruijsOpening",
                                                                   "SemiSlav",
                                                                   "CenterGame",
                                                                   "HungarianOpening",
                                                                   "ThreeKnightsOpening",
                                                                   "PonzianiOpening",
                                                                   "EnglundGambit",
                                                                   "GrunfeldDefense",
                                                                   "BlackmarDiemerGambit",
                                                                   "ElephantGambit",
                                                                   "PolishOpening",
                                                                   "DanishGambit",
                                                                   "KingsIndianAttack",
                                                                   "TrompowskyAttack",
                                                                   "EnglishDefense",
                                                                   "GrobOpening",
                                                                   "RapportJobavaSystem",
                                                                   "TarraschDefense",
                                                                   "CatalanOpening",
                                                                   "Reti",
                                                                   "QueensIndianDefense",
                                                                   "LondonSystem"};

// Each table must cover its enumeration exactly.
static_assert(language_names.size() == std::size_t(Language::Dutch) + 1);
// Only the length is checked, so the entries must be kept in enumerator order by hand.
// language_keys, board_theme_texts and piece_theme_texts carry their own sizes and are not checked
// here.
static_assert(board_theme_names.size() == std::size_t(BoardTheme::Enby) + 1);
static_assert(piece_theme_names.size() == std::size_t(PieceTheme::FontAlpha) + 1);
static_assert(page_texts.size() == std::size_t(Page::AboutApp) + 1);
static_assert(play_side_texts.size() == std::size_t(PlaySide::BothSides) + 1);
static_assert(opening_side_names.size() == std::size_t(OpeningSide::Black) + 1);
static_assert(puzzle_theme_names.size() == std::size_t(PuzzleTheme::SuperGM) + 1);
static_assert(opening_family_names.size() == std::size_t(OpeningFamily::LondonSystem) + 1);

// Lists the enumerators 0 to N-1 by casting each index; for OpeningSide, with N = 3, it gives Any,
// White, Black.
template <class E, std::size_t N>
constexpr std::array<E, N> variants() {
    std::array<E, N> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = static_cast<E>(i);
    return all;
}

// Namespace-scope constexpr arrays with static storage, so the spans the all_ functions return
// stay valid for the whole run.
constexpr auto languages = variants<Language, language_names.size()>();
constexpr auto board_themes = variants<BoardTheme, board_theme_names.size()>();
constexpr auto piece_themes = variants<PieceTheme, piece_theme_names.size()>();
constexpr auto pages = variants<Page, page_texts.size()>();
constexpr auto play_sides = variants<PlaySide, play_side_texts.size()>();
constexpr auto opening_sides = variants<OpeningSide, opening_side_names.size()>();
constexpr auto puzzle_themes = variants<PuzzleTheme, puzzle_theme_names.size()>();
constexpr auto opening_families = variants<OpeningFamily, opening_family_names.size()>();

// Index lookup behind every getter. A value outside the table, such as an arbitrary integer cast
// to the enum, gives an empty view instead of reading past the end.
template <class E, std::size_t N>
std::string_view text_of(const std::array<std::string_view, N>& table, E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? table[index] : std::string_view{};
}

// Linear, exact, case-sensitive search that returns the first matching index as an enumerator: for
// BoardTheme, "GreyDark" gives index 12 and "greydark" gives none.
template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& table, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

// The name written into the settings file, which the JSON writer quotes.
std::string_view stored_name(Language language) {
    return text_of(language_names, language);
}
std::string_view stored_name(BoardTheme theme) {
    return text_of(board_theme_names, theme);
}
std::string_view stored_name(PieceTheme theme) {
    return text_of(piece_theme_names, theme);
}
std::string_view stored_name(OpeningSide side) {
    return text_of(opening_side_names, side);
}
std::string_view stored_name(PuzzleTheme theme) {
    return text_of(puzzle_theme_names, theme);
}
std::string_view stored_name(OpeningFamily family) {
    return text_of(opening_family_names, family);
}

// Inverse of stored_name(Language): "French" gives index 3, and any other text, the lowercase key
// included, gives none, which the settings reader treats as a value that does not read.
std::optional<Language> parse_language(std::string_view name) {
    return find_name<Language>(language_names, name);
}
std::optional<BoardTheme> parse_board_theme(std::string_view name) {
    return find_name<BoardTheme>(board_theme_names, name);
}
std::optional<PieceTheme> parse_piece_theme(std::string_view name) {
    return find_name<PieceTheme>(piece_theme_names, name);
}
// Accepts only Any, White or Black; the settings reader handles null before calling this.
std::optional<OpeningSide> parse_opening_side(std::string_view name) {
    return find_name<OpeningSide>(opening_side_names, name);
}
std::optional<PuzzleTheme> parse_puzzle_theme(std::string_view name) {
    return find_name<PuzzleTheme>(puzzle_theme_names, name);
}
std::optional<OpeningFamily> parse_opening_family(std::string_view name) {
    return find_name<OpeningFamily>(opening_family_names, name);
}

// Every Language in enumerator order, six in all.
std::span<const Language> all_languages() {
    return languages;
}
// All sixteen board themes, light ones first.
std::span<const BoardTheme> all_board_themes() {
    return board_themes;
}
// All thirteen piece themes, Tamsel first.
std::span<const PieceTheme> all_piece_themes() {
    return piece_themes;
}
// All eight pages in enumerator order.
std::span<const Page> all_pages() {
    return pages;
}
// All three play sides, BothSides last.
std::span<const PlaySide> all_play_sides() {
    return play_sides;
}
// All three opening sides, Any first.
std::span<const OpeningSide> all_opening_sides() {
    return opening_sides;
}
// All seventy puzzle themes, All first.
std::span<const PuzzleTheme> all_puzzle_themes() {
    return puzzle_themes;
}
// All fifty-seven opening families, Any first.
std::span<const OpeningFamily> all_opening_families() {
    return opening_families;
}

// The lowercase key for the language, such as "dutch" for Dutch.
std::string_view language_key(Language language) {
    return text_of(language_keys, language);
}

// Human-readable board theme name, never parsed back.
std::string_view display_text(BoardTheme theme) {
    return text_of(board_theme_texts, theme);
}
std::string_view display_text(PieceTheme theme) {
    return text_of(piece_theme_texts, theme);
}
std::string_view display_text(Page page) {
    return text_of(page_texts, page);
}
std::string_view display_text(PlaySide side) {
    return text_of(play_side_texts, side);
}

// Reads the same table as display_text(PieceTheme): Tamsel gives "tamsel" and FontAlpha gives
// "Paper - chess alpha", spaces included.
std::string_view piece_theme_dir_name(PieceTheme theme) {
    return text_of(piece_theme_texts, theme);
}

}  // namespace velmora
