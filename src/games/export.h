#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "chess/position.h"
#include "puzzles/puzzles.h"
#include "settings/enums.h"

namespace velmora {

// The chess font the puzzle PDF embeds, relative to the working folder.
inline constexpr std::string_view kPdfFontPath = "font/Alpha.ttf";
// The text font of puzzle PDFs whose texts WinAnsi cannot hold (Chinese): a face of Noto Sans CJK.
inline constexpr std::string_view kPdfUnicodeFontPath =
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr std::string_view kPdfUnicodeFontFamily = "Noto Sans CJK SC";

// The settings page's PDF page-count text as an unsigned 32-bit number; 50 when it is none.
std::uint32_t pdf_page_count(std::string_view text);

// A puzzle an export could not take: its number in the list (from 1) and its id.
struct PuzzleLeftOut {
    std::size_t number = 0;
    std::string puzzle_id;
    bool operator==(const PuzzleLeftOut&) const = default;
};

// What an export made: the file's bytes, or why they could not be made; the puzzles it left out.
struct ExportBytes {
    std::optional<std::string> bytes;
    std::string error;
    std::vector<PuzzleLeftOut> left_out{};
};

// The puzzle sheet: pages of six diagrams (at most `pages` pages), each captioned with the side to move
// and the opponent's first move, then the solutions of the puzzles shown, 44 lines a page; at least one
// page. `font` is the TrueType chess font's file. Texts that WinAnsi cannot hold are written with the
// face `kPdfUnicodeFontFamily` of the font file at `unicode_font`, embedded with the glyphs they use;
// in English when that file has no such face or lacks a glyph.
ExportBytes puzzles_pdf(std::span<const Puzzle> puzzles, std::uint32_t pages, Language language,
                        std::string_view font,
                        const std::string& unicode_font = std::string(kPdfUnicodeFontPath));

// One game per puzzle from its FEN in standard SAN, the puzzle's data in tags, "Player" the side that
// solves; `today` gives each puzzle's Date tag ("2024.05.31"). A puzzle whose moves do not replay is
// left out (and listed); with none left the text is absent.
ExportBytes puzzles_pgn(std::span<const Puzzle> puzzles, const std::function<std::string()>& today);

// Today's local date as "%Y.%m.%d".
std::string local_date_text();

enum class GamePgnForm {
    Save,    // a file of its own
    Append,  // a line end first, to follow what a file holds
};

// Tag names and values, in the order they are written.
using PgnTagList = std::vector<std::pair<std::string, std::string>>;

// The tags of a game played here: Event "Vs Engine", Site "Velmora" ("Tessaro" when appended), the user
// "Human" on `user_color`'s side and "Engine" on the other, Result "*".
PgnTagList engine_game_tags(chess::Color user_color, GamePgnForm form);

// The tags of a game that came from a PGN: its Event, Site, Date, White, Black and `result`, then its
// WhiteElo and BlackElo when it has them; "?" ("????.??.??" the date, "*" the result) for what it lacks.
PgnTagList pgn_game_tags(const PgnTags& tags, std::string_view result);

// The game from positions[0] to the last position in standard SAN under `tags`, ending in the value of
// its Result tag ("*" without one); a game that does not start from the initial position also carries
// SetUp and FEN tags and is numbered from its position. None when two positions follow no legal move.
std::optional<std::string> game_pgn(std::span<const chess::Position> positions, const PgnTagList& tags,
                                    GamePgnForm form);

// What an export did: whether it wrote the file, and what the player is told (in the export's
// language; empty when every puzzle was written).
struct ExportOutcome {
    bool written = false;
    std::string told;
    explicit operator bool() const { return written; }
};

// The exports as the program runs them: the file is replaced whole or left as it was; a failure is also
// one line on the error stream. The puzzle PGN leaves out the puzzles whose moves do not replay and
// names them.
ExportOutcome export_puzzles_pdf(std::span<const Puzzle> puzzles, std::uint32_t pages, Language language,
                                 const std::filesystem::path& path);
ExportOutcome export_puzzles_pgn(std::span<const Puzzle> puzzles, Language language,
                                 const std::filesystem::path& path);
// The whole game in playing order (`whole_game`, the taken-back moves included), saved to `path`
// replacing it whole, or left as it was; why it could not be saved, for the player, or none.
std::optional<std::string> save_game_pgn(const App& app, const std::filesystem::path& path);

// The native save dialog for the puzzle exports: one filter named after `extension` listing only it,
// the suggested name "puzzles." + extension, no title.
Task pick_puzzles_file(std::string extension, std::function<Message(std::optional<std::string>)> answer);
Task pick_pdf_path();         // answers PdfPathChosen
Task pick_puzzle_pgn_path();  // answers PuzzlePgnPathChosen
Task pick_game_save_path();   // "game.pgn"; answers GamePgnPathChosen
Task pick_pgn_to_append();    // an open dialog; answers AppendPgnPathChosen

// The answers of the dialogs; a cancelled dialog (no path) does nothing. The puzzle exports tell
// their failures on the current-puzzle page. None returns a task.
void on_pdf_path_chosen(App& app, const std::optional<std::string>& path);
void on_puzzle_pgn_path_chosen(App& app, const std::optional<std::string>& path);
// "📥 Save" with its file chosen: the outcome goes under the buttons (a failure also to the error
// stream), and an append still on its way no longer speaks for that line.
void on_game_pgn_path_chosen(App& app, const std::optional<std::string>& path);

// "➕ Update" with its file chosen: the whole game's text is made at once and appended by a job on a
// thread of its own (`runtime::append_to_file`), which answers GamePgnAppended with this request's
// number and game generation. A game whose positions follow no legal move is told at once, no job.
Task on_append_pgn_path_chosen(App& app, const std::optional<std::string>& path);

// The append's outcome under the buttons, only for the last request and while its game is on the
// board; a failure is also one line on the error stream.
void on_game_pgn_appended(App& app, const msg::GamePgnAppended& appended);

}  // namespace velmora
