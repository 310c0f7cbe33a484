#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// Interface language; stored in settings.json by variant name.
enum class Language { English, Portuguese, Spanish, French, Chinese, Dutch };

// Colour scheme of the board and of the whole interface.
enum class BoardTheme : std::uint8_t {
    Blue,
    Green,
    Brown,
    Purple,
    Red,
    Grey,
    MonochromeGrey,
    BlueDark,
    GreenDark,
    BrownDark,
    PurpleDark,
    RedDark,
    GreyDark,
    MonochromeGreyDark,
    Trans,
    Enby,
};

// Piece set; every set but FontAlpha has a folder of images under "pieces/".
enum class PieceTheme : std::uint8_t {
    Tamsel,
    Alpha,
    Merida,
    California,
    Cardinal,
    Governor,
    Dubrovny,
    Gioco,
    Icpieces,
    Maestro,
    Staunty,
    Corvet,
    FontAlpha,
};

// Side-panel page; not stored.
enum class Page : std::uint8_t {
    SearchPuzzles,
    Settings,
    CurrentPuzzle,
    Notation,
    ReferenceDb,
    Explorer,
    DownloadGames,
    AboutApp,
};

// Who the user plays; not stored.
enum class PlaySide : std::uint8_t { White, Black, BothSides };

// Side filter of the puzzle search.
enum class OpeningSide : std::uint8_t { Any, White, Black };

// Tactical theme filter of the puzzle search; All means no filter.
enum class PuzzleTheme : std::uint8_t {
    All,
    Opening,
    Middlegame,
    Endgame,
    RookEndgame,
    BishopEndgame,
    PawnEndgame,
    KnightEndgame,
    QueenEndgame,
    QueenRookEndgame,
    AdvancedPawn,
    AtackingF2F7,
    CapturingDefender,
    DiscoveredAttack,
    DoubleCheck,
    ExposedKing,
    Fork,
    HangingPiece,
    KingsideAttack,
    Pin,
    QueensideAttack,
    Sacrifice,
    Skewer,
    TrappedPiece,
    Attraction,
    Clearance,
    DefensiveMove,
    Deflection,
    Interference,
    Intermezzo,
    QuietMove,
    XRayAttack,
    Zugzwang,
    Mate,
    MateIn1,
    MateIn2,
    MateIn3,
    MateIn4,
    MateIn5,
    AnastasiaMate,
    ArabianMate,
    BackRankMate,
    BalestraMate,
    BlindSwineMate,
    BodenMate,
    CornerMate,
    DoubleBishopMate,
    DovetailMate,
    HookMate,
    KillBoxMate,
    PillsburyMate,
    MorphysMate,
    OperaMate,
    TriangleMate,
    VukovicMate,
    SmotheredMate,
    Castling,
    EnPassant,
    Promotion,
    UnderPromotion,
    Equality,
    Advantage,
    Crushing,
    OneMove,
    Short,
    Long,
    VeryLong,
    Master,
    MasterVsMaster,
    SuperGM,
};

// Opening family filter of the puzzle search; Any means no filter.
enum class OpeningFamily : std::uint8_t {
    Any,
    Sicilian,
    French,
    QueensPawnGame,
    ItalianGame,
    CaroKann,
    Scandinavian,
    QueensGambitDeclined,
    English,
    RuyLopez,
    IndianDefense,
    ScotchGame,
    RussianGame,
    PhilidorDefense,
    ModernDefense,
    FourKnightsGame,
    KingsGambitAccepted,
    ZukertortOpening,
    BishopsOpening,
    SlavDefense,
    PircDefense,
    KingsPawnGame,
    ViennaGame,
    QueensGambitAccepted,
    KingsIndianDefense,
    Benoni,
    NimzowitschDefense,
    AlekhineDefense,
    NimzoLarsenAttack,
    HorwitzDefense,
    KingsGambitDeclined,
    OwenDefense,
    Bird,
    Dutch,
    NimzoIndianDefense,
    VantKruijsOpening,
    SemiSlav,
    CenterGame,
    HungarianOpening,
    ThreeKnightsOpening,
    PonzianiOpening,
    EnglundGambit,
    GrunfeldDefense,
    BlackmarDiemerGambit,
    ElephantGambit,
    PolishOpening,
    DanishGambit,
    KingsIndianAttack,
    TrompowskyAttack,
    EnglishDefense,
    GrobOpening,
    RapportJobavaSystem,
    TarraschDefense,
    CatalanOpening,
    Reti,
    QueensIndianDefense,
    LondonSystem,
};

// The variation name that stands for the whole family.
inline constexpr std::string_view kAnyVariation = "Any_Variation";

// A variation of an opening family: a full variation tag, or kAnyVariation.
struct Variation {
    std::string name{kAnyVariation};
    OpeningFamily family = OpeningFamily::Any;
    bool operator==(const Variation&) const = default;
};

// Names as settings.json stores them, letter for letter. A value outside the enumeration gives "".
std::string_view stored_name(Language language);
std::string_view stored_name(BoardTheme theme);
std::string_view stored_name(PieceTheme theme);
std::string_view stored_name(OpeningSide side);
std::string_view stored_name(PuzzleTheme theme);
std::string_view stored_name(OpeningFamily family);

// The variant whose stored name equals `name` exactly (case-sensitive).
std::optional<Language> parse_language(std::string_view name);
std::optional<BoardTheme> parse_board_theme(std::string_view name);
std::optional<PieceTheme> parse_piece_theme(std::string_view name);
std::optional<OpeningSide> parse_opening_side(std::string_view name);
std::optional<PuzzleTheme> parse_puzzle_theme(std::string_view name);
std::optional<OpeningFamily> parse_opening_family(std::string_view name);

// Every variant, in order.
std::span<const Language> all_languages();
std::span<const BoardTheme> all_board_themes();
std::span<const PieceTheme> all_piece_themes();
std::span<const Page> all_pages();
std::span<const PlaySide> all_play_sides();
std::span<const OpeningSide> all_opening_sides();
std::span<const PuzzleTheme> all_puzzle_themes();
std::span<const OpeningFamily> all_opening_families();

// Message id of the language's name in the translation bundles ("english", ...).
std::string_view language_key(Language language);

// Fixed, untranslated texts of the pick lists and the page selector.
std::string_view display_text(BoardTheme theme);
std::string_view display_text(PieceTheme theme);
std::string_view display_text(Page page);
std::string_view display_text(PlaySide side);

// Folder of the set's images under "pieces/".
std::string_view piece_theme_dir_name(PieceTheme theme);

}  // namespace velmora
