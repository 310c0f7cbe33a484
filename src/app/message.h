#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/floating_toolbar.h"
#include "app/version_info.h"
#include "board/board_mode.h"
#include "board/engine.h"
#include "board/engine_download.h"
#include "board/review.h"
#include "board/setup_page.h"
#include "chess/pgn.h"
#include "games/database_file.h"
#include "games/player_report.h"
#include "openings/explorer_types.h"
#include "openings/lichess_book.h"
#include "puzzles/puzzles.h"
#include "puzzles/search_tab.h"
#include "runtime/event.h"
#include "runtime/host.h"
#include "runtime/shared.h"
#include "runtime/task.h"
#include "settings/config.h"
#include "settings/enums.h"

namespace velmora {

struct AudioOutput;

// An item of the settings tab's language pick list: its label is `language`'s name translated into
// `display_language`.
struct LanguageChoice {
    Language display_language = Language::English;
    Language language = Language::English;
    bool operator==(const LanguageChoice&) const = default;
};

namespace settings_msg {

struct SetPlaySound {
    bool value = false;
    bool operator==(const SetPlaySound&) const = default;
};
struct SetAutoLoadNext {
    bool value = false;
    bool operator==(const SetAutoLoadNext&) const = default;
};
struct SetFlipBoard {
    bool value = false;
    bool operator==(const SetFlipBoard&) const = default;
};
struct SetShowCoordinates {
    bool value = false;
    bool operator==(const SetShowCoordinates&) const = default;
};
struct SetPieceTheme {
    PieceTheme theme = PieceTheme::Tamsel;
    bool operator==(const SetPieceTheme&) const = default;
};
struct SetBoardTheme {
    BoardTheme theme = BoardTheme::Blue;
    bool operator==(const SetBoardTheme&) const = default;
};
struct SetLanguage {
    LanguageChoice choice;
    bool operator==(const SetLanguage&) const = default;
};
struct PdfPagesChanged {
    std::string text;
    bool operator==(const PdfPagesChanged&) const = default;
};
struct PuzzleCountChanged {
    std::string text;
    bool operator==(const PuzzleCountChanged&) const = default;
};
struct EnginePathChanged {
    std::string text;
    bool operator==(const EnginePathChanged&) const = default;
};
struct SelectEngineFile {
    bool operator==(const SelectEngineFile&) const = default;
};
struct PgnPathChanged {
    std::string text;
    bool operator==(const PgnPathChanged&) const = default;
};
struct SelectPgnDatabase {
    bool operator==(const SelectPgnDatabase&) const = default;
};
struct SaveSettings {
    bool operator==(const SaveSettings&) const = default;
};
struct ApiTokenChanged {
    std::string text;
    bool operator==(const ApiTokenChanged&) const = default;
};

}  // namespace settings_msg

using SettingsMessage =
    std::variant<settings_msg::SetPlaySound, settings_msg::SetAutoLoadNext, settings_msg::SetFlipBoard,
                 settings_msg::SetShowCoordinates, settings_msg::SetPieceTheme, settings_msg::SetBoardTheme,
                 settings_msg::SetLanguage, settings_msg::PdfPagesChanged, settings_msg::PuzzleCountChanged,
                 settings_msg::EnginePathChanged, settings_msg::SelectEngineFile,
                 settings_msg::PgnPathChanged, settings_msg::SelectPgnDatabase, settings_msg::SaveSettings,
                 settings_msg::ApiTokenChanged>;

namespace puzzle_tab_msg {

struct LinkEdited {
    std::string text;
    bool operator==(const LinkEdited&) const = default;
};
struct CopyLink {
    std::string link;
    bool operator==(const CopyLink&) const = default;
};
struct OpenLink {
    std::string link;
    bool operator==(const OpenLink&) const = default;
};
struct Screenshot {
    bool operator==(const Screenshot&) const = default;
};
struct ExportPdf {
    bool operator==(const ExportPdf&) const = default;
};
struct ExportPgn {
    bool operator==(const ExportPgn&) const = default;
};

}  // namespace puzzle_tab_msg

using PuzzleTabMessage =
    std::variant<puzzle_tab_msg::LinkEdited, puzzle_tab_msg::CopyLink, puzzle_tab_msg::OpenLink,
                 puzzle_tab_msg::Screenshot, puzzle_tab_msg::ExportPdf, puzzle_tab_msg::ExportPgn>;

// The application's messages. A payload that may be absent (a cancelled dialog, a failed job) is an
// optional; handlers change nothing on absence unless they say otherwise.
namespace msg {

struct WindowIdReceived {
    std::optional<std::uint64_t> id;
    bool operator==(const WindowIdReceived&) const = default;
};
// The output device opened after start; null when none could be opened.
struct AudioOpened {
    std::shared_ptr<AudioOutput> output;
    bool operator==(const AudioOpened&) const = default;
};
struct SquareClicked {
    int square = 0;
    bool operator==(const SquareClicked&) const = default;
};
struct SearchTab {
    SearchTabMessage message;
    bool operator==(const SearchTab&) const = default;
};
struct SettingsTab {
    SettingsMessage message;
    bool operator==(const SettingsTab&) const = default;
};
struct CurrentPuzzleTab {
    PuzzleTabMessage message;
    bool operator==(const CurrentPuzzleTab&) const = default;
};
struct SetMode {
    BoardMode mode = BoardMode::Puzzle;
    bool operator==(const SetMode&) const = default;
};
struct SelectPage {
    Page page = Page::SearchPuzzles;
    bool operator==(const SelectPage&) const = default;
};
struct ShowHint {
    bool operator==(const ShowHint&) const = default;
};
// The opponent's timed puzzle reply, for the game generation, move number and position it was
// timed for.
struct PuzzleReplyDue {
    std::uint64_t generation = 0;
    std::size_t move_index = 0;
    std::string fen;  // `puzzle_board` after the solver's move
    std::string uci;  // the reply
    bool operator==(const PuzzleReplyDue&) const = default;
};
struct NextPuzzle {
    bool operator==(const NextPuzzle&) const = default;
};
struct PreviousPuzzle {
    bool operator==(const PreviousPuzzle&) const = default;
};
struct Takeback {
    bool operator==(const Takeback&) const = default;
};
struct StepForward {
    bool operator==(const StepForward&) const = default;
};
struct RedoPuzzle {
    bool operator==(const RedoPuzzle&) const = default;
};
struct PieceDropped {
    int square = 0;            // where the drag started
    float x = 0.0f, y = 0.0f;  // drop point
    runtime::Rect rect;        // the dragged piece
    bool operator==(const PieceDropped&) const = default;
};
struct DropZonesFound {
    int square = 0;
    std::vector<runtime::DropZone> zones;  // under the drop point
    bool operator==(const DropZonesFound&) const = default;
};
struct ScreenshotTaken {
    runtime::Screenshot screenshot;
    std::optional<runtime::Rect> board;  // where the board was, in window coordinates
    bool operator==(const ScreenshotTaken&) const = default;
};
struct ScreenshotPathChosen {
    std::optional<std::string> path;
    runtime::Screenshot screenshot;
    std::optional<runtime::Rect> board;
    bool operator==(const ScreenshotPathChosen&) const = default;
};
struct PdfPathChosen {
    std::optional<std::string> path;
    bool operator==(const PdfPathChosen&) const = default;
};
struct SearchFinished {
    std::optional<std::vector<Puzzle>> puzzles;
    std::optional<FavoritesFailure> failure{};  // a favourites search that could not read the database
    bool operator==(const SearchFinished&) const = default;
};
struct PuzzlePgnPathChosen {
    std::optional<std::string> path;
    bool operator==(const PuzzlePgnPathChosen&) const = default;
};
struct SettingsSaved {
    std::optional<TessaroConfig> config;
    bool operator==(const SettingsSaved&) const = default;
};
struct EventOccurred {
    runtime::Event event;
    bool operator==(const EventOccurred&) const = default;
};
struct StartEngine {
    bool operator==(const StartEngine&) const = default;
};
// The engine worker's messages name the start they belong to (`App::engine_starts`); those of an
// older start are ignored.
struct StopEngine {
    bool window_closing = false;          // the worker's answer to "EXIT"
    std::optional<std::uint64_t> worker;  // none: the user's stop
    std::string failure{};                // why the engine stopped by itself, for the player
    bool operator==(const StopEngine&) const = default;
};
struct EngineOutput {
    EngineAnalysis analysis;
    std::uint64_t worker = 0;
    bool operator==(const EngineOutput&) const = default;
};
struct EngineReady {
    EngineSender sender;
    std::uint64_t worker = 0;
    bool operator==(const EngineReady&) const = default;
};
struct EngineFileChosen {
    std::optional<std::string> path;
    bool operator==(const EngineFileChosen&) const = default;
};
struct PgnDatabaseChosen {
    std::optional<std::string> path;
    bool operator==(const PgnDatabaseChosen&) const = default;
};
struct ToggleFavorite {
    bool operator==(const ToggleFavorite&) const = default;
};
struct SaveAndClose {
    bool maximized = false;
    bool operator==(const SaveAndClose&) const = default;
};
struct StartPuzzleDbDownload {
    bool operator==(const StartPuzzleDbDownload&) const = default;
};
struct PuzzleDbDownloaded {
    bool operator==(const PuzzleDbDownloaded&) const = default;
};
struct PuzzleDbDownloadProgress {
    std::string text;
    bool failed = false;  // the download ended without a puzzle file; the dialog offers it again
    bool operator==(const PuzzleDbDownloadProgress&) const = default;
};
struct PuzzleNumberChanged {
    std::string text;
    bool operator==(const PuzzleNumberChanged&) const = default;
};
struct GoToPuzzle {
    bool operator==(const GoToPuzzle&) const = default;
};
struct ArrowStart {
    int square = 0;
    bool operator==(const ArrowStart&) const = default;
};
struct ArrowHover {
    int square = 0;
    bool operator==(const ArrowHover&) const = default;
};
struct ArrowEnd {
    int square = 0;
    bool operator==(const ArrowEnd&) const = default;
};
struct ResetGame {
    bool operator==(const ResetGame&) const = default;
};
struct SetPlaySide {
    PlaySide side = PlaySide::BothSides;
    bool operator==(const SetPlaySide&) const = default;
};
struct SetEvalBar {
    bool value = false;
    bool operator==(const SetEvalBar&) const = default;
};
struct SetHints {
    bool value = false;
    bool operator==(const SetHints&) const = default;
};
struct SetTraining {
    bool value = false;
    bool operator==(const SetTraining&) const = default;
};
struct SetCourse {
    bool value = false;
    bool operator==(const SetCourse&) const = default;
};
struct RefreshExplorer {
    bool operator==(const RefreshExplorer&) const = default;
};
struct ExplorerLoaded {
    std::string fen;
    ExplorerResult answer;
    std::uint64_t request = 0;  // the request it answers; 0 for an answer of the cache
    bool operator==(const ExplorerLoaded&) const = default;
};
// The crawler's pause or the quiet after a 429 is over.
struct ExplorerWake {
    bool operator==(const ExplorerWake&) const = default;
};
// megadatabase.json as read after the window opened (empty when it did not read).
struct ExplorerCacheRead {
    runtime::Shared<ExplorerCache> cache;
    std::optional<FileStamp> stamp;  // of the file, when the cache holds it whole
    bool operator==(const ExplorerCacheRead&) const = default;
};
// The cache file's write is due (its timer ended).
struct ExplorerStoreDue {
    bool operator==(const ExplorerStoreDue&) const = default;
};
struct ExplorerCacheStored {
    bool written = false;
    std::optional<FileStamp> stamp;
    ExplorerCache extra;  // answers another writer had put in the file
    bool operator==(const ExplorerCacheStored&) const = default;
};
struct ToggleExplorer {
    bool operator==(const ToggleExplorer&) const = default;
};
struct PgnAutoMove {
    bool operator==(const PgnAutoMove&) const = default;
};
struct SaveGamePgn {
    bool operator==(const SaveGamePgn&) const = default;
};
struct GamePgnPathChosen {
    std::optional<std::string> path;
    bool operator==(const GamePgnPathChosen&) const = default;
};
struct AppendGamePgn {
    bool operator==(const AppendGamePgn&) const = default;
};
struct AppendPgnPathChosen {
    std::optional<std::string> path;
    bool operator==(const AppendPgnPathChosen&) const = default;
};
// The append job's answer, for the request and game generation it was started for.
struct GamePgnAppended {
    std::uint64_t request = 0;
    std::uint64_t generation = 0;
    std::string path;
    std::optional<std::string> error;  // the system's error text; none: appended
    bool operator==(const GamePgnAppended&) const = default;
};
struct PlayMoveText {
    std::string san;
    bool operator==(const PlayMoveText&) const = default;
};
struct OpenPgnFile {
    bool operator==(const OpenPgnFile&) const = default;
};
struct PgnFileChosen {
    std::optional<std::string> path;
    bool operator==(const PgnFileChosen&) const = default;
};
// The answer to an Open File: the file's text and games, or no text when it could not be read.
struct PgnFileRead {
    std::uint64_t request = 0;
    std::string path;
    bool read = false;  // false: the file could not be read
    std::vector<PgnGame> games;
    std::size_t games_in_file = 0;  // the games past the parser's cut too
    bool operator==(const PgnFileRead&) const = default;
};
struct LoadPgnPath {
    bool operator==(const LoadPgnPath&) const = default;
};
struct OpenGame {
    std::size_t index = 0;  // into the loaded games, or into the masters' top games
    bool master = false;    // a masters' top game of the online explorer
    bool operator==(const OpenGame&) const = default;
};
struct RefreshPositionTasks {
    bool operator==(const RefreshPositionTasks&) const = default;
};
struct GamesLoaded {
    std::vector<PgnGame> games;
    std::optional<DatabaseFile> database = std::nullopt;  // the database file they were read from
    bool operator==(const GamesLoaded&) const = default;
};
struct GameSearchChanged {
    std::string text;
    bool operator==(const GameSearchChanged&) const = default;
};
struct OpenUrl {
    std::string url;
    bool operator==(const OpenUrl&) const = default;
};
// What became of an OpenUrl: an empty failure when the link was opened.
struct LinkOpened {
    std::string url;
    std::string failure;
    bool operator==(const LinkOpened&) const = default;
};
struct CloseUpdateBanner {
    bool operator==(const CloseUpdateBanner&) const = default;
};
struct LoadBookClicked {
    bool operator==(const LoadBookClicked&) const = default;
};
struct PlayUciMove {
    std::string uci;
    bool operator==(const PlayUciMove&) const = default;
};
struct BookSelected {
    std::string label;
    bool operator==(const BookSelected&) const = default;
};
struct BookFileChosen {
    std::optional<std::string> path;
    bool operator==(const BookFileChosen&) const = default;
};
struct PgnTextChanged {
    std::string text;
    bool operator==(const PgnTextChanged&) const = default;
};
struct LoadPgnText {
    bool operator==(const LoadPgnText&) const = default;
};
struct OpenSetup {
    bool operator==(const OpenSetup&) const = default;
};
struct SetupPage {
    SetupPageMessage message;
    bool operator==(const SetupPage&) const = default;
};
struct GoToPly {
    std::size_t ply = 0;
    bool operator==(const GoToPly&) const = default;
};
struct LichessUsernameChanged {
    std::string text;
    bool operator==(const LichessUsernameChanged&) const = default;
};
struct LichessColorChanged {
    std::uint8_t color = 0;  // 0 White, anything else Black
    bool operator==(const LichessColorChanged&) const = default;
};
struct FetchLichessGames {
    bool operator==(const FetchLichessGames&) const = default;
};
struct LichessGamesFetched {
    std::optional<std::string> pgn;
    std::optional<std::string> path;  // the file the job wrote; none when writing it failed
    std::uint64_t request = 0;        // the download it answers
    std::string failure;              // without games: why; with games but no path: why they were not kept
    bool operator==(const LichessGamesFetched&) const = default;
};
struct ChessComUsernameChanged {
    std::string text;
    bool operator==(const ChessComUsernameChanged&) const = default;
};
struct FetchChessComGames {
    bool operator==(const FetchChessComGames&) const = default;
};
struct ChessComGamesFetched {
    std::optional<std::string> pgn;
    std::optional<std::string> path;  // the file the job wrote; none when writing it failed
    std::uint64_t request = 0;        // the download it answers
    std::string failure;              // without games: why; with games but no path: why they were not kept
    bool operator==(const ChessComGamesFetched&) const = default;
};
struct ChessComColorChanged {
    std::uint8_t color = 0;
    bool operator==(const ChessComColorChanged&) const = default;
};
struct DismissSettingsNotice {
    bool operator==(const DismissSettingsNotice&) const = default;
};
struct TogglePanel {
    bool operator==(const TogglePanel&) const = default;
};
// A master game names what it was opened from: the game, the mode and the position whose top games
// listed it, and its players' labels.
struct MasterGameFetched {
    std::optional<std::string> pgn;
    std::uint64_t generation = 0;
    BoardMode mode = BoardMode::Analysis;
    std::string fen;  // as the explorer writes it
    std::string white_player;
    std::string black_player;
    bool operator==(const MasterGameFetched&) const = default;
};
struct ReviewGame {
    bool operator==(const ReviewGame&) const = default;
};
// A review's answer names what it reviewed: the request, the game generation and the positions.
struct ReviewFinished {
    std::optional<ReviewResult> result;
    std::string failure;  // why there is no result, as the status line tells it
    std::uint64_t request = 0;
    std::uint64_t generation = 0;
    std::vector<std::string> fens;  // the reviewed positions in playing order
    bool operator==(const ReviewFinished&) const = default;
};
struct RestoreMainLine {
    bool operator==(const RestoreMainLine&) const = default;
};
struct ToggleViewOption {
    bool operator==(const ToggleViewOption&) const = default;
};
struct UpdateCheckFinished {
    std::optional<VersionInfo> info;
    bool operator==(const UpdateCheckFinished&) const = default;
};
struct Report {
    ReportMessage message;
    bool operator==(const Report&) const = default;
};
struct OpenReport {
    bool operator==(const OpenReport&) const = default;
};
struct Toolbar {
    ToolbarMessage message;
    bool operator==(const Toolbar&) const = default;
};
struct EngineInstall {
    EngineDownloadEvent event;
    bool operator==(const EngineInstall&) const = default;
};
struct EngineCommandSent {
    bool operator==(const EngineCommandSent&) const = default;
};
// Where a running puzzle search stands.
struct SearchProgress {
    std::uint64_t scanned = 0;  // bytes of the puzzle file read
    std::uint64_t total = 0;    // its size
    std::uint64_t matched = 0;  // puzzles kept
    bool operator==(const SearchProgress&) const = default;
};

}  // namespace msg

using MessageVariant = std::variant<
    msg::WindowIdReceived, msg::SquareClicked, msg::SearchTab, msg::SettingsTab, msg::CurrentPuzzleTab,
    msg::SetMode, msg::SelectPage, msg::ShowHint, msg::NextPuzzle, msg::PreviousPuzzle, msg::Takeback,
    msg::StepForward, msg::RedoPuzzle, msg::PieceDropped, msg::DropZonesFound, msg::ScreenshotTaken,
    msg::ScreenshotPathChosen, msg::PdfPathChosen, msg::SearchFinished, msg::PuzzlePgnPathChosen,
    msg::SettingsSaved, msg::EventOccurred, msg::StartEngine, msg::StopEngine, msg::EngineOutput,
    msg::EngineReady, msg::EngineFileChosen, msg::PgnDatabaseChosen, msg::ToggleFavorite, msg::SaveAndClose,
    msg::StartPuzzleDbDownload, msg::PuzzleDbDownloaded, msg::PuzzleDbDownloadProgress,
    msg::PuzzleNumberChanged, msg::GoToPuzzle, msg::ArrowStart, msg::ArrowHover, msg::ArrowEnd,
    msg::ResetGame, msg::SetPlaySide, msg::SetEvalBar, msg::SetHints, msg::SetTraining, msg::SetCourse,
    msg::RefreshExplorer, msg::ExplorerLoaded, msg::ToggleExplorer, msg::PgnAutoMove, msg::SaveGamePgn,
    msg::GamePgnPathChosen, msg::AppendGamePgn, msg::AppendPgnPathChosen, msg::PlayMoveText, msg::OpenPgnFile,
    msg::PgnFileChosen, msg::PgnFileRead, msg::LoadPgnPath, msg::OpenGame, msg::RefreshPositionTasks,
    msg::GamesLoaded, msg::GameSearchChanged, msg::OpenUrl, msg::LoadBookClicked, msg::PlayUciMove,
    msg::BookSelected, msg::BookFileChosen, msg::PgnTextChanged, msg::LoadPgnText, msg::OpenSetup,
    msg::SetupPage, msg::GoToPly, msg::LichessUsernameChanged, msg::LichessColorChanged,
    msg::FetchLichessGames, msg::LichessGamesFetched, msg::ChessComUsernameChanged, msg::FetchChessComGames,
    msg::ChessComGamesFetched, msg::ChessComColorChanged, msg::TogglePanel, msg::MasterGameFetched,
    msg::ReviewGame, msg::ReviewFinished, msg::RestoreMainLine, msg::ToggleViewOption,
    msg::UpdateCheckFinished, msg::Report, msg::OpenReport, msg::Toolbar, msg::EngineInstall,
    msg::EngineCommandSent, msg::SearchProgress, msg::ExplorerWake, msg::ExplorerCacheRead,
    msg::ExplorerStoreDue, msg::ExplorerCacheStored, msg::DismissSettingsNotice, msg::GamePgnAppended,
    msg::PuzzleReplyDue, msg::LinkOpened, msg::CloseUpdateBanner, msg::AudioOpened>;

// Its own type rather than an alias, so that a header can declare it, and its copying, moving,
// comparing and destruction (over a hundred alternatives) are compiled once, in message.cpp, not in every
// file that passes a message on.
struct Message final : MessageVariant {
    using MessageVariant::MessageVariant;
    using MessageVariant::operator=;

    Message();
    Message(const Message&);
    Message(Message&&) noexcept;
    Message& operator=(const Message&);
    Message& operator=(Message&&) noexcept;
    ~Message();

    bool operator==(const Message& other) const;
};

using Task = runtime::Task<Message>;

}  // namespace velmora
